-- Version 2: the tables that earlier programs made when they first needed them, and the table
-- that records the version. A store without a recorded version is taken for version 1 and may
-- hold any of these tables already, so each is made only when absent.

-- The first program's index on edges by project: scans in id order serve its readers, and it
-- slows generation and clearing.
DROP INDEX IF EXISTS edges_by_project;

-- The ties a wave search meets beside the one edge `path` keeps for each point (pathties.h).
CREATE TABLE IF NOT EXISTS pathties (
    id       INTEGER PRIMARY KEY AUTOINCREMENT,
    pcode    VARCHAR(110),
    subpcode VARCHAR(110),
    ecode    VARCHAR(220)
);

-- The bends of edges that follow a road, by edge id (edgebends.h).
CREATE TABLE IF NOT EXISTS edgebends (
    edgeid INTEGER PRIMARY KEY,
    dprid  INTEGER,
    bends  TEXT
);

-- The projects beside the user and demonstration projects (projectcatalog.h).
CREATE TABLE IF NOT EXISTS projects (
    dprid   INTEGER PRIMARY KEY,
    name    VARCHAR(200) NOT NULL,
    created TEXT
);

-- The unit of a project's lengths, for the projects whose factor is not 1 (projectunits.h).
CREATE TABLE IF NOT EXISTS projectunits (
    dprid        INTEGER PRIMARY KEY,
    lengthFactor INTEGER NOT NULL
);

-- The store's version, one row, written by the program after the migrations it ran.
CREATE TABLE lumbrel_schema (
    version INTEGER NOT NULL
);
