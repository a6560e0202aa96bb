-- PostgreSQL only: the books the server keeps with every document. Each
-- document table has statement-level triggers that turn the rows a statement
-- wrote (its transition tables) into movements and park them, per
-- transaction, in 장부대기; at COMMIT one deferred trigger adds them to the
-- day, year and running totals and to the chain's running stock, with one
-- upsert per table that takes its rows in key order. Two counters' slips thus
-- lock totals rows only while they commit and always in the same order, so
-- they wait for each other but never deadlock, and a statement refused
-- before its commit moves nothing. The sales records (판매자료) and purchase
-- points (고객포인트) of a sale line are written by the same statement.
--
-- Installed by pos-admin books enable (and pos-admin demo); @SCHEMA@ is the
-- schema of the tables. Every statement can run again. Statements end with a
-- line that ends in a semicolon outside a $$ body. What follows the triggers
-- marker line below creates the triggers; what comes before it only defines.

-- Movements of one transaction, waiting for its COMMIT. Unlogged: its rows
-- live only inside their transaction.
CREATE UNLOGGED TABLE IF NOT EXISTS @SCHEMA@.장부대기 (
    거래번호 xid8 NOT NULL,
    매장코드 VARCHAR(10),
    발생일자 VARCHAR(8),
    누계구분 VARCHAR(1),
    판매구분 VARCHAR(1),
    품번 VARCHAR(20),
    색상 VARCHAR(10),
    사이즈 VARCHAR(10),
    사이즈위치 VARCHAR(2),
    수량 NUMERIC,
    판매금액 NUMERIC,
    공급금액 NUMERIC,
    부가세금액 NUMERIC
);
CREATE INDEX IF NOT EXISTS ix_books_pending ON @SCHEMA@.장부대기 (거래번호);

-- One row per transaction with movements waiting: its insert queues the
-- deferred trigger that applies them.
CREATE UNLOGGED TABLE IF NOT EXISTS @SCHEMA@.장부대기거래 (
    거래번호 xid8 PRIMARY KEY
);

-- Every row of these two lives for one transaction: vacuumed as soon as a
-- few thousand have gone, so that the next transactions find their own fast.
ALTER TABLE @SCHEMA@.장부대기 SET (autovacuum_vacuum_scale_factor = 0, autovacuum_vacuum_threshold = 5000,
                                   autovacuum_vacuum_cost_delay = 0);
ALTER TABLE @SCHEMA@.장부대기거래 SET (autovacuum_vacuum_scale_factor = 0, autovacuum_vacuum_threshold = 1000,
                                       autovacuum_vacuum_cost_delay = 0);
-- The running rows and the chain's are changed in place by almost every
-- document: room on their pages keeps those updates off the indexes.
ALTER TABLE @SCHEMA@.영업매장년계 SET (fillfactor = 80);
ALTER TABLE @SCHEMA@.영업전매장누계 SET (fillfactor = 70);

-- One movement of a document row: what it adds to one key of the store totals.
DO $$
BEGIN
    IF NOT EXISTS (SELECT 1 FROM pg_catalog.pg_type
                    WHERE typname = 'pos_books_move' AND typnamespace = '@SCHEMA@'::regnamespace) THEN
        CREATE TYPE @SCHEMA@.pos_books_move AS (
            매장코드 varchar, 발생일자 varchar, 누계구분 varchar, 판매구분 varchar, 품번 varchar, 색상 varchar,
            사이즈 varchar, 사이즈위치 varchar, 수량 numeric, 판매금액 numeric, 공급금액 numeric, 부가세금액 numeric);
    END IF;
END
$$;

-- The movements of one document row, with sign +1 (the row was written) or
-- -1 (it was taken back). Plain SQL functions without a search_path of their
-- own, so that the planner inlines them into the triggers' statements (which
-- fix theirs) and into the views below; nobody but their owner may call them.
CREATE OR REPLACE FUNCTION @SCHEMA@.pos_books_sale_moves(p_row @SCHEMA@.영업판매, p_sign integer)
    RETURNS SETOF @SCHEMA@.pos_books_move
    LANGUAGE sql STABLE
    AS $$
        SELECT p_row.매장코드, p_row.판매일자,
               (CASE p_row.작업구분 WHEN '0' THEN 'O' ELSE 'E' END)::varchar,
               COALESCE(p_row.판매구분, ''), COALESCE(p_row.품번, ''), COALESCE(p_row.색상, ''),
               COALESCE(p_row.사이즈, ''), p_row.사이즈위치,
               p_sign * COALESCE(p_row.판매수량, 0), p_sign * COALESCE(p_row.실판매금액, 0),
               p_sign * COALESCE(p_row.공급금액, 0), p_sign * COALESCE(p_row.부가세, 0)
         WHERE p_row.작업구분 IN ('0', '1') AND p_row.판매번호 > ' ' AND p_row.판매연번 > ' '
    $$;

-- A transfer moves the sender's stock out on its date as it is written, and
-- the receiver's in on the day it was received, once it is; each at its own
-- store's price on the row.
CREATE OR REPLACE FUNCTION @SCHEMA@.pos_books_transfer_moves(p_row @SCHEMA@.영업수평이동, p_sign integer)
    RETURNS SETOF @SCHEMA@.pos_books_move
    LANGUAGE sql STABLE
    AS $$
        SELECT p_row.반출매장코드, p_row.발생일자, 'N'::varchar, COALESCE(p_row.판매구분, ''),
               COALESCE(p_row.품번, ''), COALESCE(p_row.색상, ''), COALESCE(p_row.사이즈, ''), p_row.사이즈위치,
               p_sign * COALESCE(p_row.이동수량, 0), p_sign * COALESCE(p_row.이동수량 * p_row.반출현판매단가, 0),
               p_sign * COALESCE(p_row.반출공급금액, 0), p_sign * COALESCE(p_row.반출부가세, 0)
         WHERE p_row.반출매장코드 > ' ' AND p_row.반출번호 > ' ' AND p_row.반출연번 > ' '
        UNION ALL
        SELECT p_row.반입매장코드, COALESCE(NULLIF(TRIM(p_row.반입일자), ''), p_row.발생일자)::varchar,
               'D'::varchar, COALESCE(p_row.판매구분, ''), COALESCE(p_row.품번, ''), COALESCE(p_row.색상, ''),
               COALESCE(p_row.사이즈, ''), p_row.사이즈위치,
               p_sign * COALESCE(p_row.이동수량, 0), p_sign * COALESCE(p_row.이동수량 * p_row.반입현판매단가, 0),
               p_sign * COALESCE(p_row.반입공급금액, 0), p_sign * COALESCE(p_row.반입부가세, 0)
         WHERE p_row.인수증구분 = '1' AND p_row.반입매장코드 > ' ' AND p_row.반출번호 > ' '
           AND p_row.반출연번 > ' '
    $$;

-- Head office's shipments and returns: an arrival 'A' and a return 'K';
-- re-purchases (재매입구분 '1', discount goods) issue 'B' and return 'L', any
-- other re-purchase kind (stock goods) 'C' and 'M'.
CREATE OR REPLACE FUNCTION @SCHEMA@.pos_books_shipment_moves(p_row @SCHEMA@.영업출고반품, p_sign integer)
    RETURNS SETOF @SCHEMA@.pos_books_move
    LANGUAGE sql STABLE
    AS $$
        SELECT p_row.매장코드, p_row.출고일자,
               (CASE COALESCE(NULLIF(TRIM(p_row.재매입구분), ''), '0')
                    WHEN '0' THEN CASE p_row.작업구분 WHEN '0' THEN 'A' ELSE 'K' END
                    WHEN '1' THEN CASE p_row.작업구분 WHEN '0' THEN 'B' ELSE 'L' END
                    ELSE CASE p_row.작업구분 WHEN '0' THEN 'C' ELSE 'M' END END)::varchar,
               '0'::varchar, COALESCE(p_row.품번, ''), COALESCE(p_row.색상, ''), COALESCE(p_row.사이즈, ''),
               p_row.사이즈위치, p_sign * COALESCE(p_row.출고수량, 0),
               p_sign * COALESCE(p_row.출고수량 * p_row.현판매단가, 0), p_sign * COALESCE(p_row.공급금액, 0),
               0::numeric
         WHERE p_row.작업구분 IN ('0', '1') AND p_row.매장코드 > ' ' AND p_row.출고번호 > ' '
           AND p_row.출고연번 > ' '
    $$;

-- A confirmed stock count: its adjustment quantity (book stock minus the
-- count) as class '9', at the counted line's price, else the style's. The
-- confirmed row names no size: it is the product's, else the counted line's.
CREATE OR REPLACE FUNCTION @SCHEMA@.pos_books_count_moves(p_row @SCHEMA@.영업재고실사누계, p_sign integer)
    RETURNS SETOF @SCHEMA@.pos_books_move
    LANGUAGE sql STABLE
    AS $$
        SELECT p_row.거래처코드, p_row.실사일자, '9'::varchar, '0'::varchar, COALESCE(p_row.품번, ''),
               COALESCE(p_row.색상, ''),
               COALESCE((SELECT MIN(d.사이즈) FROM @SCHEMA@.영업작지디테일 d
                          WHERE d.품번 = p_row.품번 AND d.색상 = p_row.색상 AND d.사이즈위치 = p_row.사이즈위치),
                        (SELECT MIN(c.사이즈) FROM @SCHEMA@.영업재고실사일계 c
                          WHERE c.거래처코드 = p_row.거래처코드 AND c.거래처구분 = p_row.거래처구분
                            AND c.실사일자 = p_row.실사일자 AND c.품번 = p_row.품번 AND c.색상 = p_row.색상
                            AND c.사이즈위치 = p_row.사이즈위치), '')::varchar,
               p_row.사이즈위치, p_sign * COALESCE(p_row.조정수량, 0),
               p_sign * COALESCE(p_row.조정수량, 0) *
                   COALESCE((SELECT MAX(c.판매단가) FROM @SCHEMA@.영업재고실사일계 c
                              WHERE c.거래처코드 = p_row.거래처코드 AND c.거래처구분 = p_row.거래처구분
                                AND c.실사일자 = p_row.실사일자 AND c.품번 = p_row.품번
                                AND c.색상 = p_row.색상 AND c.사이즈위치 = p_row.사이즈위치),
                            (SELECT MAX(m.현판매가) FROM @SCHEMA@.영업작지마스터 m WHERE m.품번 = p_row.품번), 0),
               0::numeric, 0::numeric
         WHERE p_row.확정여부 = '1' AND p_row.거래처구분 = 'M' AND p_row.거래처코드 > ' '
    $$;

-- Head office's record of a sale line: quantity and amount taken negative on a refund.
CREATE OR REPLACE FUNCTION @SCHEMA@.pos_books_sale_record(p_row @SCHEMA@.영업판매)
    RETURNS TABLE (매장코드 varchar, 판매일자 varchar, 판매전표 varchar, 판매연번 varchar, 고객번호 varchar,
                   품번 varchar, 색상 varchar, 사이즈 varchar, 판매수량 numeric, 판매금액 numeric)
    LANGUAGE sql STABLE
    AS $$
        SELECT p_row.매장코드, p_row.판매일자, p_row.판매번호, p_row.판매연번,
               NULLIF(TRIM(p_row.고객코드), '')::varchar, p_row.품번, p_row.색상, p_row.사이즈,
               CASE p_row.작업구분 WHEN '1' THEN -p_row.판매수량 ELSE p_row.판매수량 END,
               CASE p_row.작업구분 WHEN '1' THEN -p_row.실판매금액 ELSE p_row.실판매금액 END
         WHERE p_row.작업구분 IN ('0', '1') AND p_row.판매번호 > ' ' AND p_row.판매연번 > ' '
    $$;

-- The purchase of a sale line with a customer: '0' a sale, '1' a refund (which
-- takes its points back); the points are the amount at head office's rate.
CREATE OR REPLACE FUNCTION @SCHEMA@.pos_books_sale_points(p_row @SCHEMA@.영업판매, p_rate numeric)
    RETURNS TABLE (고객번호 varchar, 구매일자 varchar, 구매구분 varchar, 포인트1 numeric, 구매매장 varchar,
                   구매수량 numeric, 구매금액 numeric, 판매전표 varchar, 판매연번 varchar)
    LANGUAGE sql STABLE
    AS $$
        SELECT TRIM(p_row.고객코드)::varchar, p_row.판매일자,
               (CASE p_row.작업구분 WHEN '1' THEN '1' ELSE '0' END)::varchar,
               ROUND(COALESCE(p_row.실판매금액, 0) * p_rate / 100, 0), p_row.매장코드,
               p_row.판매수량, p_row.실판매금액, p_row.판매번호, p_row.판매연번
         WHERE TRIM(p_row.고객코드) <> '' AND p_row.작업구분 IN ('0', '1') AND p_row.판매번호 > ' '
           AND p_row.판매연번 > ' '
    $$;

-- Head office's point rate in percent of the amount (본사설정 '포인트율');
-- missing or not a number: no points.
CREATE OR REPLACE FUNCTION @SCHEMA@.pos_books_point_rate() RETURNS numeric
    LANGUAGE sql STABLE
    AS $$
        SELECT COALESCE(MAX(CASE WHEN TRIM(s.설정값) ~ '^[0-9]+(\.[0-9]+)?$' THEN TRIM(s.설정값)::numeric END), 0)
          FROM @SCHEMA@.본사설정 s
         WHERE s.구분 = '포인트율'
    $$;

-- What the documents say the books hold, for pos-admin books enable and check.
CREATE OR REPLACE VIEW @SCHEMA@.장부이동 AS
    SELECT m.* FROM @SCHEMA@.영업판매 r CROSS JOIN LATERAL @SCHEMA@.pos_books_sale_moves(r, 1) m
    UNION ALL
    SELECT m.* FROM @SCHEMA@.영업수평이동 r CROSS JOIN LATERAL @SCHEMA@.pos_books_transfer_moves(r, 1) m
    UNION ALL
    SELECT m.* FROM @SCHEMA@.영업출고반품 r CROSS JOIN LATERAL @SCHEMA@.pos_books_shipment_moves(r, 1) m
    UNION ALL
    SELECT m.* FROM @SCHEMA@.영업재고실사누계 r CROSS JOIN LATERAL @SCHEMA@.pos_books_count_moves(r, 1) m;

CREATE OR REPLACE VIEW @SCHEMA@.장부판매자료 AS
    SELECT s.* FROM @SCHEMA@.영업판매 r CROSS JOIN LATERAL @SCHEMA@.pos_books_sale_record(r) s;

CREATE OR REPLACE VIEW @SCHEMA@.장부고객포인트 AS
    SELECT p.*
      FROM @SCHEMA@.영업판매 r
     CROSS JOIN LATERAL @SCHEMA@.pos_books_sale_points(r, @SCHEMA@.pos_books_point_rate()) p;

-- The statement triggers of the documents: park the movements of the rows a
-- statement took out (old_rows) and wrote (new_rows) and mark the
-- transaction for the deferred apply, in one statement; a sale line also
-- keeps its record and, with a customer, its purchase points, row for row.
CREATE OR REPLACE FUNCTION @SCHEMA@.pos_books_stage() RETURNS trigger
    LANGUAGE plpgsql SECURITY DEFINER
    SET search_path = pg_catalog, pg_temp
    AS $$
    BEGIN
        IF TG_OP <> 'INSERT' THEN
            CASE TG_TABLE_NAME
            WHEN '영업판매' THEN
                WITH parked AS (INSERT INTO @SCHEMA@.장부대기 SELECT pg_current_xact_id(), m.*
                                  FROM old_rows r CROSS JOIN LATERAL @SCHEMA@.pos_books_sale_moves(r, -1) m
                                RETURNING 1),
                     records AS (DELETE FROM @SCHEMA@.판매자료 d USING old_rows r
                                  WHERE d.매장코드 = r.매장코드 AND d.판매일자 = r.판매일자
                                    AND d.판매전표 = r.판매번호 AND d.판매연번 = r.판매연번),
                     points AS (DELETE FROM @SCHEMA@.고객포인트 p USING old_rows r
                                 WHERE p.구매매장 = r.매장코드 AND p.구매일자 = r.판매일자
                                   AND p.판매전표 = r.판매번호 AND p.판매연번 = r.판매연번)
                INSERT INTO @SCHEMA@.장부대기거래 SELECT pg_current_xact_id() WHERE EXISTS (SELECT 1 FROM parked)
                    ON CONFLICT DO NOTHING;
            WHEN '영업수평이동' THEN
                WITH parked AS (INSERT INTO @SCHEMA@.장부대기 SELECT pg_current_xact_id(), m.*
                                  FROM old_rows r CROSS JOIN LATERAL @SCHEMA@.pos_books_transfer_moves(r, -1) m
                                RETURNING 1)
                INSERT INTO @SCHEMA@.장부대기거래 SELECT pg_current_xact_id() WHERE EXISTS (SELECT 1 FROM parked)
                    ON CONFLICT DO NOTHING;
            WHEN '영업출고반품' THEN
                WITH parked AS (INSERT INTO @SCHEMA@.장부대기 SELECT pg_current_xact_id(), m.*
                                  FROM old_rows r CROSS JOIN LATERAL @SCHEMA@.pos_books_shipment_moves(r, -1) m
                                RETURNING 1)
                INSERT INTO @SCHEMA@.장부대기거래 SELECT pg_current_xact_id() WHERE EXISTS (SELECT 1 FROM parked)
                    ON CONFLICT DO NOTHING;
            ELSE
                WITH parked AS (INSERT INTO @SCHEMA@.장부대기 SELECT pg_current_xact_id(), m.*
                                  FROM old_rows r CROSS JOIN LATERAL @SCHEMA@.pos_books_count_moves(r, -1) m
                                RETURNING 1)
                INSERT INTO @SCHEMA@.장부대기거래 SELECT pg_current_xact_id() WHERE EXISTS (SELECT 1 FROM parked)
                    ON CONFLICT DO NOTHING;
            END CASE;
        END IF;
        IF TG_OP <> 'DELETE' THEN
            CASE TG_TABLE_NAME
            WHEN '영업판매' THEN
                WITH parked AS (INSERT INTO @SCHEMA@.장부대기 SELECT pg_current_xact_id(), m.*
                                  FROM new_rows r CROSS JOIN LATERAL @SCHEMA@.pos_books_sale_moves(r, 1) m
                                RETURNING 1),
                     records AS (INSERT INTO @SCHEMA@.판매자료 (매장코드, 판매일자, 판매전표, 판매연번, 고객번호, 품번,
                                                               색상, 사이즈, 판매수량, 판매금액)
                                 SELECT s.* FROM new_rows r CROSS JOIN LATERAL @SCHEMA@.pos_books_sale_record(r) s),
                     points AS (INSERT INTO @SCHEMA@.고객포인트 (고객번호, 구매일자, 구매구분, 포인트1, 구매매장,
                                                                 구매수량, 구매금액, 판매전표, 판매연번)
                                SELECT p.* FROM new_rows r
                                 CROSS JOIN LATERAL @SCHEMA@.pos_books_sale_points(r, @SCHEMA@.pos_books_point_rate()) p)
                INSERT INTO @SCHEMA@.장부대기거래 SELECT pg_current_xact_id() WHERE EXISTS (SELECT 1 FROM parked)
                    ON CONFLICT DO NOTHING;
            WHEN '영업수평이동' THEN
                WITH parked AS (INSERT INTO @SCHEMA@.장부대기 SELECT pg_current_xact_id(), m.*
                                  FROM new_rows r CROSS JOIN LATERAL @SCHEMA@.pos_books_transfer_moves(r, 1) m
                                RETURNING 1)
                INSERT INTO @SCHEMA@.장부대기거래 SELECT pg_current_xact_id() WHERE EXISTS (SELECT 1 FROM parked)
                    ON CONFLICT DO NOTHING;
            WHEN '영업출고반품' THEN
                WITH parked AS (INSERT INTO @SCHEMA@.장부대기 SELECT pg_current_xact_id(), m.*
                                  FROM new_rows r CROSS JOIN LATERAL @SCHEMA@.pos_books_shipment_moves(r, 1) m
                                RETURNING 1)
                INSERT INTO @SCHEMA@.장부대기거래 SELECT pg_current_xact_id() WHERE EXISTS (SELECT 1 FROM parked)
                    ON CONFLICT DO NOTHING;
            ELSE
                WITH parked AS (INSERT INTO @SCHEMA@.장부대기 SELECT pg_current_xact_id(), m.*
                                  FROM new_rows r CROSS JOIN LATERAL @SCHEMA@.pos_books_count_moves(r, 1) m
                                RETURNING 1)
                INSERT INTO @SCHEMA@.장부대기거래 SELECT pg_current_xact_id() WHERE EXISTS (SELECT 1 FROM parked)
                    ON CONFLICT DO NOTHING;
            END CASE;
        END IF;
        RETURN NULL;
    END
    $$;

-- At COMMIT, in one statement: the transaction's movements taken out of the
-- waiting table and, summed per key, added to the day rows, the year and
-- running 'ZZZZ' rows and the chain's running stock, each table's rows in key
-- order; keys that sum to nothing are not touched. Every transaction runs
-- this one statement, so two lock what they share in one order. PostgreSQL
-- runs the main insert first and the others after it from the last of the
-- WITH list up: the chain's rows, which every store shares, come last and are
-- held only for the rest of the COMMIT.
CREATE OR REPLACE FUNCTION @SCHEMA@.pos_books_apply() RETURNS trigger
    LANGUAGE plpgsql SECURITY DEFINER
    SET search_path = pg_catalog, pg_temp
    AS $$
    BEGIN
        WITH moves AS (DELETE FROM @SCHEMA@.장부대기 WHERE 거래번호 = NEW.거래번호 RETURNING *),
             marked AS (DELETE FROM @SCHEMA@.장부대기거래 WHERE 거래번호 = NEW.거래번호),
             chain AS (
            INSERT INTO @SCHEMA@.영업전매장누계 AS t (품번, 색상, 사이즈, 판매구분, 분할, 사이즈위치, 수량)
            SELECT s.품번, s.색상, s.사이즈, s.판매구분, SUBSTR(s.매장코드, LENGTH(s.매장코드), 1),
                   MAX(s.사이즈위치),
                   SUM(CASE WHEN s.누계구분 IN ('A', 'B', 'C', 'D', 'E', 'F', 'G') THEN s.수량
                            WHEN s.누계구분 IN ('K', 'L', 'M', 'N', 'O', 'P', 'Q', '9') THEN -s.수량 ELSE 0 END)
              FROM moves s
             GROUP BY s.품번, s.색상, s.사이즈, s.판매구분, SUBSTR(s.매장코드, LENGTH(s.매장코드), 1)
            -- A change of stock; or a product new to the chain, which its running
            -- rows now name, even when it moved nothing (the stock status lists it).
            HAVING SUM(CASE WHEN s.누계구분 IN ('A', 'B', 'C', 'D', 'E', 'F', 'G') THEN s.수량
                            WHEN s.누계구분 IN ('K', 'L', 'M', 'N', 'O', 'P', 'Q', '9') THEN -s.수량 ELSE 0 END) <> 0
                OR ((SUM(s.수량) <> 0 OR SUM(s.판매금액) <> 0)
                    AND NOT EXISTS (SELECT 1 FROM @SCHEMA@.영업전매장누계 c
                                     WHERE c.품번 = s.품번 AND c.색상 = s.색상 AND c.사이즈 = s.사이즈
                                       AND c.판매구분 = s.판매구분))
             ORDER BY s.품번, s.색상, s.사이즈, s.판매구분, SUBSTR(s.매장코드, LENGTH(s.매장코드), 1)
                ON CONFLICT (품번, 색상, 사이즈, 판매구분, 분할) DO UPDATE
               SET 수량 = COALESCE(t.수량, 0) + EXCLUDED.수량,
                   사이즈위치 = COALESCE(t.사이즈위치, EXCLUDED.사이즈위치)),
             years AS (
            INSERT INTO @SCHEMA@.영업매장년계 AS t
                   (매장코드, 발생년, 누계구분, 판매구분, 품번, 색상, 사이즈, 사이즈위치, 수량, 판매금액)
            SELECT s.매장코드, y.발생년, s.누계구분, s.판매구분, s.품번, s.색상, s.사이즈, MAX(s.사이즈위치),
                   SUM(s.수량), SUM(s.판매금액)
              FROM moves s
             CROSS JOIN LATERAL (VALUES (SUBSTR(s.발생일자, 1, 4)), ('ZZZZ')) y (발생년)
             GROUP BY s.매장코드, y.발생년, s.품번, s.색상, s.사이즈, s.누계구분, s.판매구분
            HAVING SUM(s.수량) <> 0 OR SUM(s.판매금액) <> 0
             ORDER BY s.매장코드, y.발생년, s.품번, s.색상, s.사이즈, s.누계구분, s.판매구분
                ON CONFLICT (매장코드, 발생년, 품번, 색상, 사이즈, 누계구분, 판매구분) DO UPDATE
               SET 수량 = COALESCE(t.수량, 0) + EXCLUDED.수량,
                   판매금액 = COALESCE(t.판매금액, 0) + EXCLUDED.판매금액,
                   사이즈위치 = COALESCE(t.사이즈위치, EXCLUDED.사이즈위치))
        INSERT INTO @SCHEMA@.영업매장일계 AS t
               (매장코드, 발생일자, 누계구분, 판매구분, 품번, 색상, 사이즈, 사이즈위치, 수량, 판매금액, 공급금액,
                부가세금액)
        SELECT s.매장코드, s.발생일자, s.누계구분, s.판매구분, s.품번, s.색상, s.사이즈, MAX(s.사이즈위치),
               SUM(s.수량), SUM(s.판매금액), SUM(s.공급금액), SUM(s.부가세금액)
          FROM moves s
         GROUP BY s.매장코드, s.발생일자, s.품번, s.색상, s.사이즈, s.누계구분, s.판매구분
        HAVING SUM(s.수량) <> 0 OR SUM(s.판매금액) <> 0 OR SUM(s.공급금액) <> 0 OR SUM(s.부가세금액) <> 0
         ORDER BY s.매장코드, s.발생일자, s.품번, s.색상, s.사이즈, s.누계구분, s.판매구분
            ON CONFLICT (매장코드, 발생일자, 품번, 색상, 사이즈, 누계구분, 판매구분) DO UPDATE
           SET 수량 = COALESCE(t.수량, 0) + EXCLUDED.수량,
               판매금액 = COALESCE(t.판매금액, 0) + EXCLUDED.판매금액,
               공급금액 = COALESCE(t.공급금액, 0) + EXCLUDED.공급금액,
               부가세금액 = COALESCE(t.부가세금액, 0) + EXCLUDED.부가세금액,
               사이즈위치 = COALESCE(t.사이즈위치, EXCLUDED.사이즈위치);
        RETURN NULL;
    END
    $$;

-- Only the owner runs these. On a database pos-admin secure has secured
-- (its tables are pos_owner's) they become pos_owner's too, out of reach of
-- the stores, whom secure lets execute every pos_ function. Stores read the
-- chain's running stock (quantities, as they read other stores' through the
-- quantity views) and nothing of the waiting movements.
DO $$
DECLARE
    r record;
    v_secured boolean := EXISTS (SELECT 1 FROM pg_catalog.pg_class c
                                   JOIN pg_catalog.pg_roles o ON o.oid = c.relowner
                                  WHERE c.relnamespace = '@SCHEMA@'::regnamespace AND c.relname = '영업판매'
                                    AND o.rolname = 'pos_owner')
                         AND EXISTS (SELECT 1 FROM pg_catalog.pg_roles WHERE rolname = 'pos_store')
                         AND EXISTS (SELECT 1 FROM pg_catalog.pg_roles WHERE rolname = 'pos_office');
BEGIN
    FOR r IN SELECT p.oid::regprocedure AS f FROM pg_catalog.pg_proc p
              WHERE p.pronamespace = '@SCHEMA@'::regnamespace AND p.proname LIKE 'pos\_books\_%'
    LOOP
        IF v_secured THEN
            EXECUTE format('ALTER FUNCTION %s OWNER TO pos_owner', r.f);
            EXECUTE format('REVOKE ALL ON FUNCTION %s FROM pos_store, pos_office', r.f);
        END IF;
        EXECUTE format('REVOKE ALL ON FUNCTION %s FROM PUBLIC', r.f);
    END LOOP;
    FOR r IN SELECT c.relname, c.relkind FROM pg_catalog.pg_class c
              WHERE c.relnamespace = '@SCHEMA@'::regnamespace
                AND c.relname IN ('장부대기', '장부대기거래', '장부이동', '장부판매자료', '장부고객포인트')
    LOOP
        IF v_secured THEN
            EXECUTE format('ALTER %s %I.%I OWNER TO pos_owner', CASE r.relkind WHEN 'v' THEN 'VIEW' ELSE 'TABLE' END,
                           '@SCHEMA_NAME@', r.relname);
            EXECUTE format('REVOKE ALL ON %I.%I FROM pos_store, pos_office', '@SCHEMA_NAME@', r.relname);
        END IF;
        EXECUTE format('REVOKE ALL ON %I.%I FROM PUBLIC', '@SCHEMA_NAME@', r.relname);
    END LOOP;
    IF v_secured THEN
        ALTER TYPE @SCHEMA@.pos_books_move OWNER TO pos_owner;
        ALTER TABLE @SCHEMA@.영업전매장누계 OWNER TO pos_owner;
        REVOKE ALL ON @SCHEMA@.영업전매장누계 FROM pos_store;
        GRANT SELECT ON @SCHEMA@.영업전매장누계 TO pos_store;
    END IF;
END
$$;

-- @@ triggers

-- Each document table: a statement trigger for every kind of change.
DO $$
DECLARE
    t text;
BEGIN
    FOREACH t IN ARRAY ARRAY['영업판매', '영업수평이동', '영업출고반품', '영업재고실사누계']
    LOOP
        EXECUTE format('CREATE OR REPLACE TRIGGER pos_books_insert AFTER INSERT ON %I.%I '
                       'REFERENCING NEW TABLE AS new_rows FOR EACH STATEMENT EXECUTE FUNCTION %I.pos_books_stage()',
                       '@SCHEMA_NAME@', t, '@SCHEMA_NAME@');
        EXECUTE format('CREATE OR REPLACE TRIGGER pos_books_update AFTER UPDATE ON %I.%I '
                       'REFERENCING OLD TABLE AS old_rows NEW TABLE AS new_rows '
                       'FOR EACH STATEMENT EXECUTE FUNCTION %I.pos_books_stage()',
                       '@SCHEMA_NAME@', t, '@SCHEMA_NAME@');
        EXECUTE format('CREATE OR REPLACE TRIGGER pos_books_delete AFTER DELETE ON %I.%I '
                       'REFERENCING OLD TABLE AS old_rows FOR EACH STATEMENT EXECUTE FUNCTION %I.pos_books_stage()',
                       '@SCHEMA_NAME@', t, '@SCHEMA_NAME@');
    END LOOP;
END
$$;

-- A constraint trigger cannot be replaced: made once.
DO $$
BEGIN
    IF NOT EXISTS (SELECT 1 FROM pg_catalog.pg_trigger
                    WHERE tgname = 'pos_books_apply' AND tgrelid = '@SCHEMA@.장부대기거래'::regclass) THEN
        CREATE CONSTRAINT TRIGGER pos_books_apply AFTER INSERT ON @SCHEMA@.장부대기거래
            DEFERRABLE INITIALLY DEFERRED FOR EACH ROW EXECUTE FUNCTION @SCHEMA@.pos_books_apply();
    END IF;
END
$$;
