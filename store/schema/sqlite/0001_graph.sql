-- Version 1 of a store file: the four tables of the graph and their indexes, as the first
-- program wrote them (less its index on edges by project, which version 2 drops).
CREATE TABLE points (
    id      INTEGER PRIMARY KEY AUTOINCREMENT,
    dprid   INTEGER,
    Pcode   VARCHAR(50),
    Pname   VARCHAR(50),
    memo    VARCHAR(50),
    Px      INTEGER,
    Py      INTEGER,
    isbegin BOOLEAN NOT NULL DEFAULT FALSE,
    isend   BOOLEAN NOT NULL DEFAULT FALSE,
    status  INTEGER DEFAULT 0
);

CREATE TABLE edges (
    id        INTEGER PRIMARY KEY AUTOINCREMENT,
    Ecode     VARCHAR(50),
    Pcode1    VARCHAR(50),
    Pcode2    VARCHAR(50),
    Pname1    VARCHAR(50),
    Pname2    VARCHAR(50),
    Relation  BOOLEAN NOT NULL DEFAULT FALSE,
    length    INTEGER,
    memo      VARCHAR(50),
    dprid     INTEGER,
    lengthCal INTEGER,
    status    INTEGER DEFAULT 0,
    lengthDy  INTEGER
);

CREATE TABLE islink (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    pa VARCHAR(110),
    pb VARCHAR(110)
);

CREATE TABLE path (
    id       INTEGER PRIMARY KEY AUTOINCREMENT,
    pcode    VARCHAR(110),
    subpcode VARCHAR(110),
    ecode    VARCHAR(220)
);

CREATE INDEX points_by_code ON points (dprid, Pcode);
-- No index on edges.dprid: a project's edges are read in id order, which a scan of the table
-- gives at once, and every index on all edges slows generation and clearing.
CREATE INDEX edges_by_code ON edges (Ecode);
-- Only connected edges take part in drawing and search; generation writes unconnected ones,
-- so these partial indexes cost it nothing.
CREATE INDEX edges_frontier ON edges (dprid, status, lengthDy) WHERE Relation = TRUE;
CREATE INDEX edges_by_pcode1 ON edges (dprid, Pcode1) WHERE Relation = TRUE;
CREATE INDEX edges_by_pcode2 ON edges (dprid, Pcode2) WHERE Relation = TRUE;
CREATE INDEX islink_pa ON islink (pa);
CREATE INDEX islink_pb ON islink (pb);
CREATE INDEX path_by_pcode ON path (pcode);
