-- Version 4: what a road network brings beside its graph.

-- An edge is two-way (0) or one-way (1), from Pcode1 to Pcode2. A constant default adds the
-- column without rewriting the table.
ALTER TABLE edges ADD COLUMN oneway integer NOT NULL DEFAULT 0;

-- Where an imported project lies on the earth or in its file's own coordinates: how its canvas
-- pixels turn back into the coordinates the file had (io/placement.h writes and reads the text).
CREATE TABLE projectplaces (
    dprid      integer PRIMARY KEY,
    definition text NOT NULL
);

-- Texts longer than their column, kept whole beside the row that holds their first 50
-- characters: `rowtable` is 'points' or 'edges', `rowkey` the row's id, `col` the column.
CREATE TABLE wholetexts (
    rowtable varchar(10) NOT NULL,
    rowkey   integer NOT NULL,
    col      varchar(10) NOT NULL,
    dprid    integer NOT NULL,
    text     text NOT NULL,
    PRIMARY KEY (rowtable, rowkey, col)
);
CREATE INDEX wholetexts_by_project ON wholetexts (dprid);
