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

-- The wave's iterations again, now that an edge may be one-way: a one-way edge is entered from
-- its first end only (wavesql.cpp's statements alike). Every other statement is as before.
CREATE OR REPLACE FUNCTION lumbrel_wave_steps(p_dprid integer, p_end varchar, p_clock bigint,
    p_limit integer, OUT wave_step integer, OUT wave_clock bigint, OUT wave_iterations integer,
    OUT wave_reached integer, OUT wave_last_edge varchar, OUT wave_last_previous varchar)
LANGUAGE plpgsql AS $$
DECLARE
    a_id integer[];
    a_ecode varchar[];
    a_p1 varchar[];
    a_p2 varchar[];
    a_time bigint;
    i integer;
    n integer;
    v_reached varchar;
    v_previous varchar;
    v_now varchar[];
    v_floor bigint;
    v_joined bigint;
BEGIN
    wave_step := 0;
    wave_clock := p_clock;
    wave_iterations := 0;
    wave_reached := 0;
    -- No frontier edge arrives before v_floor: the clock, or an edge that joined since with a
    -- negative length. The nearest arrival is looked up from there, which passes over the index
    -- entries the transaction's own updates left behind below it (they stay until it ends).
    SELECT min(f.lengthDy) INTO v_floor FROM lumbrel_frontier AS f;
    WHILE wave_iterations < p_limit LOOP
        wave_iterations := wave_iterations + 1;
        -- The nearest arrivals, read as a whole before anything is written: one walk of the
        -- frontier's index from v_floor, the edges of the smallest arrival and no further.
        SELECT min(n.lengthDy), array_agg(n.id ORDER BY n.id), array_agg(n.ecode ORDER BY n.id),
               array_agg(n.pcode1 ORDER BY n.id), array_agg(n.pcode2 ORDER BY n.id)
          INTO a_time, a_id, a_ecode, a_p1, a_p2
          FROM (SELECT e.id, e.ecode, e.pcode1, e.pcode2, f.lengthDy
                  FROM lumbrel_frontier AS f JOIN edges AS e ON e.id = f.id
                 WHERE f.lengthDy >= v_floor
                 ORDER BY f.lengthDy FETCH FIRST 1 ROWS WITH TIES) AS n;
        IF a_time IS NULL THEN
            wave_step := 2;
            RETURN;
        END IF;
        wave_clock := a_time;
        v_floor := a_time;
        -- Every arrival at the end point is a tie of the end; the first one ends the wave.
        FOR i IN 1 .. array_length(a_id, 1) LOOP
            IF coalesce(a_p1[i], '') = p_end OR coalesce(a_p2[i], '') = p_end THEN
                v_previous := CASE WHEN coalesce(a_p1[i], '') <> p_end THEN a_p1[i] ELSE a_p2[i] END;
                IF wave_step = 0 THEN
                    wave_step := 1;
                    wave_last_edge := a_ecode[i];
                    wave_last_previous := v_previous;
                END IF;
                INSERT INTO pathties (pcode, subpcode, ecode) VALUES (p_end, v_previous, a_ecode[i]);
            END IF;
        END LOOP;
        IF wave_step = 1 THEN
            RETURN;
        END IF;
        v_now := '{}';
        FOR i IN 1 .. array_length(a_id, 1) LOOP
            UPDATE points SET status = 2 WHERE dprid = p_dprid AND pcode = a_p1[i] AND status = 0;
            GET DIAGNOSTICS n = ROW_COUNT;
            IF n > 0 THEN
                v_reached := a_p1[i];
                v_previous := a_p2[i];
            ELSE
                UPDATE points SET status = 2 WHERE dprid = p_dprid AND pcode = a_p2[i] AND status = 0;
                GET DIAGNOSTICS n = ROW_COUNT;
                v_reached := a_p2[i];
                v_previous := a_p1[i];
            END IF;
            IF n = 0 THEN
                -- Reached by an earlier arrival of this iteration: a tie there. Else the edge
                -- leads nowhere and leaves the frontier.
                IF coalesce(a_p1[i], '') = ANY (v_now) THEN
                    INSERT INTO pathties (pcode, subpcode, ecode) VALUES (a_p1[i], a_p2[i], a_ecode[i]);
                ELSIF coalesce(a_p2[i], '') = ANY (v_now) THEN
                    INSERT INTO pathties (pcode, subpcode, ecode) VALUES (a_p2[i], a_p1[i], a_ecode[i]);
                ELSE
                    UPDATE edges SET status = 2, lengthDy = lengthDy - wave_clock
                     WHERE id = a_id[i] AND status = 1;
                    DELETE FROM lumbrel_frontier WHERE id = a_id[i];
                END IF;
                CONTINUE;
            END IF;
            wave_reached := wave_reached + 1;
            v_now := v_now || coalesce(v_reached, '');
            INSERT INTO path (pcode, subpcode, ecode) VALUES (v_reached, v_previous, a_ecode[i]);
            WITH moved AS (
                UPDATE edges SET status = status + 1,
                       lengthDy = CASE status WHEN 0 THEN lengthDy + wave_clock ELSE lengthDy - wave_clock END
                 WHERE dprid = p_dprid AND Relation = TRUE AND pcode1 = v_reached AND status IN (0, 1)
             RETURNING id, status, lengthDy),
            joined AS (INSERT INTO lumbrel_frontier (id, lengthDy)
                       SELECT id, lengthDy FROM moved WHERE status = 1),
            gone AS (DELETE FROM lumbrel_frontier AS f USING moved AS m
                      WHERE f.id = m.id AND m.status = 2)
            SELECT min(lengthDy) FILTER (WHERE status = 1) INTO v_joined FROM moved;
            v_floor := least(v_floor, v_joined);
            WITH moved AS (
                UPDATE edges SET status = status + 1,
                       lengthDy = CASE status WHEN 0 THEN lengthDy + wave_clock ELSE lengthDy - wave_clock END
                 WHERE dprid = p_dprid AND Relation = TRUE AND pcode2 = v_reached
                   AND pcode1 IS DISTINCT FROM v_reached AND status IN (0, 1)
                   AND (oneway = 0 OR status = 1)
             RETURNING id, status, lengthDy),
            joined AS (INSERT INTO lumbrel_frontier (id, lengthDy)
                       SELECT id, lengthDy FROM moved WHERE status = 1),
            gone AS (DELETE FROM lumbrel_frontier AS f USING moved AS m
                      WHERE f.id = m.id AND m.status = 2)
            SELECT min(lengthDy) FILTER (WHERE status = 1) INTO v_joined FROM moved;
            v_floor := least(v_floor, v_joined);
        END LOOP;
    END LOOP;
END
$$;
