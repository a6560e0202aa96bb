-- SQLite only: the books the database keeps with every document. The views
-- below say which movements each document row makes; row triggers on the
-- documents park a row's movements in 장부대기 (taken out before a row is
-- changed or deleted, added after it is written), and the trigger on
-- 장부대기 adds each to its day row, its year and running 'ZZZZ' rows and
-- the chain's running stock, then removes it. Everything runs inside the
-- statement that wrote the document; SQLite lets one writer in at a time.
--
-- Installed by pos-admin books enable (and pos-admin demo). Every statement
-- can run again. A statement ends with a line that ends in a semicolon, a
-- trigger with the line "END;". What follows the triggers marker line below
-- creates the triggers; what comes before it only defines.

-- One movement of a document row with its sign (1 written, -1 taken back),
-- on its way into the totals.
CREATE TABLE IF NOT EXISTS 장부대기 (
    부호 INTEGER,
    행번호 INTEGER,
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

-- The movements of each document row; 행번호 is the row's rowid, by which the
-- triggers find it.
DROP VIEW IF EXISTS 장부이동;
DROP VIEW IF EXISTS 장부이동판매;
CREATE VIEW 장부이동판매 AS
    SELECT r.rowid AS 행번호, r.매장코드 AS 매장코드, r.판매일자 AS 발생일자,
           CASE r.작업구분 WHEN '0' THEN 'O' ELSE 'E' END AS 누계구분, COALESCE(r.판매구분, '') AS 판매구분,
           COALESCE(r.품번, '') AS 품번, COALESCE(r.색상, '') AS 색상, COALESCE(r.사이즈, '') AS 사이즈,
           r.사이즈위치 AS 사이즈위치, COALESCE(r.판매수량, 0) AS 수량, COALESCE(r.실판매금액, 0) AS 판매금액,
           COALESCE(r.공급금액, 0) AS 공급금액, COALESCE(r.부가세, 0) AS 부가세금액
      FROM 영업판매 r
     WHERE r.작업구분 IN ('0', '1') AND r.판매번호 > ' ' AND r.판매연번 > ' ';

-- A transfer moves the sender's stock out on its date as it is written, and
-- the receiver's in on the day it was received, once it is; each at its own
-- store's price on the row.
DROP VIEW IF EXISTS 장부이동수평;
CREATE VIEW 장부이동수평 AS
    SELECT r.rowid AS 행번호, r.반출매장코드 AS 매장코드, r.발생일자 AS 발생일자, 'N' AS 누계구분,
           COALESCE(r.판매구분, '') AS 판매구분, COALESCE(r.품번, '') AS 품번, COALESCE(r.색상, '') AS 색상,
           COALESCE(r.사이즈, '') AS 사이즈, r.사이즈위치 AS 사이즈위치, COALESCE(r.이동수량, 0) AS 수량,
           COALESCE(r.이동수량 * r.반출현판매단가, 0) AS 판매금액, COALESCE(r.반출공급금액, 0) AS 공급금액,
           COALESCE(r.반출부가세, 0) AS 부가세금액
      FROM 영업수평이동 r
     WHERE r.반출매장코드 > ' ' AND r.반출번호 > ' ' AND r.반출연번 > ' '
    UNION ALL
    SELECT r.rowid, r.반입매장코드, COALESCE(NULLIF(TRIM(r.반입일자), ''), r.발생일자), 'D',
           COALESCE(r.판매구분, ''), COALESCE(r.품번, ''), COALESCE(r.색상, ''), COALESCE(r.사이즈, ''),
           r.사이즈위치, COALESCE(r.이동수량, 0), COALESCE(r.이동수량 * r.반입현판매단가, 0),
           COALESCE(r.반입공급금액, 0), COALESCE(r.반입부가세, 0)
      FROM 영업수평이동 r
     WHERE r.인수증구분 = '1' AND r.반입매장코드 > ' ' AND r.반출번호 > ' ' AND r.반출연번 > ' ';

-- Head office's shipments and returns: an arrival 'A' and a return 'K';
-- re-purchases (재매입구분 '1', discount goods) issue 'B' and return 'L', any
-- other re-purchase kind (stock goods) 'C' and 'M'.
DROP VIEW IF EXISTS 장부이동출고;
CREATE VIEW 장부이동출고 AS
    SELECT r.rowid AS 행번호, r.매장코드 AS 매장코드, r.출고일자 AS 발생일자,
           CASE COALESCE(NULLIF(TRIM(r.재매입구분), ''), '0')
               WHEN '0' THEN CASE r.작업구분 WHEN '0' THEN 'A' ELSE 'K' END
               WHEN '1' THEN CASE r.작업구분 WHEN '0' THEN 'B' ELSE 'L' END
               ELSE CASE r.작업구분 WHEN '0' THEN 'C' ELSE 'M' END END AS 누계구분,
           '0' AS 판매구분, COALESCE(r.품번, '') AS 품번, COALESCE(r.색상, '') AS 색상,
           COALESCE(r.사이즈, '') AS 사이즈, r.사이즈위치 AS 사이즈위치, COALESCE(r.출고수량, 0) AS 수량,
           COALESCE(r.출고수량 * r.현판매단가, 0) AS 판매금액, COALESCE(r.공급금액, 0) AS 공급금액,
           0 AS 부가세금액
      FROM 영업출고반품 r
     WHERE r.작업구분 IN ('0', '1') AND r.매장코드 > ' ' AND r.출고번호 > ' ' AND r.출고연번 > ' ';

-- A confirmed stock count: its adjustment quantity (book stock minus the
-- count) as class '9', at the counted line's price, else the style's. The
-- confirmed row names no size: it is the product's, else the counted line's.
DROP VIEW IF EXISTS 장부이동실사;
CREATE VIEW 장부이동실사 AS
    SELECT r.rowid AS 행번호, r.거래처코드 AS 매장코드, r.실사일자 AS 발생일자, '9' AS 누계구분, '0' AS 판매구분,
           COALESCE(r.품번, '') AS 품번, COALESCE(r.색상, '') AS 색상,
           COALESCE((SELECT MIN(d.사이즈) FROM 영업작지디테일 d
                      WHERE d.품번 = r.품번 AND d.색상 = r.색상 AND d.사이즈위치 = r.사이즈위치),
                    (SELECT MIN(c.사이즈) FROM 영업재고실사일계 c
                      WHERE c.거래처코드 = r.거래처코드 AND c.거래처구분 = r.거래처구분 AND c.실사일자 = r.실사일자
                        AND c.품번 = r.품번 AND c.색상 = r.색상 AND c.사이즈위치 = r.사이즈위치), '') AS 사이즈,
           r.사이즈위치 AS 사이즈위치, COALESCE(r.조정수량, 0) AS 수량,
           COALESCE(r.조정수량, 0) *
               COALESCE((SELECT MAX(c.판매단가) FROM 영업재고실사일계 c
                          WHERE c.거래처코드 = r.거래처코드 AND c.거래처구분 = r.거래처구분
                            AND c.실사일자 = r.실사일자 AND c.품번 = r.품번 AND c.색상 = r.색상
                            AND c.사이즈위치 = r.사이즈위치),
                        (SELECT MAX(m.현판매가) FROM 영업작지마스터 m WHERE m.품번 = r.품번), 0) AS 판매금액,
           0 AS 공급금액, 0 AS 부가세금액
      FROM 영업재고실사누계 r
     WHERE r.확정여부 = '1' AND r.거래처구분 = 'M' AND r.거래처코드 > ' ';

-- What the documents say the books hold, for pos-admin books enable and check.
CREATE VIEW 장부이동 AS
    SELECT 매장코드, 발생일자, 누계구분, 판매구분, 품번, 색상, 사이즈, 사이즈위치, 수량, 판매금액, 공급금액,
           부가세금액
      FROM (SELECT * FROM 장부이동판매 UNION ALL SELECT * FROM 장부이동수평
            UNION ALL SELECT * FROM 장부이동출고 UNION ALL SELECT * FROM 장부이동실사);

-- Head office's record of a sale line: quantity and amount taken negative on a refund.
DROP VIEW IF EXISTS 장부판매자료;
CREATE VIEW 장부판매자료 AS
    SELECT r.매장코드 AS 매장코드, r.판매일자 AS 판매일자, r.판매번호 AS 판매전표, r.판매연번 AS 판매연번,
           NULLIF(TRIM(r.고객코드), '') AS 고객번호, r.품번 AS 품번, r.색상 AS 색상, r.사이즈 AS 사이즈,
           CASE r.작업구분 WHEN '1' THEN -r.판매수량 ELSE r.판매수량 END AS 판매수량,
           CASE r.작업구분 WHEN '1' THEN -r.실판매금액 ELSE r.실판매금액 END AS 판매금액
      FROM 영업판매 r
     WHERE r.작업구분 IN ('0', '1') AND r.판매번호 > ' ' AND r.판매연번 > ' ';

-- The purchase of a sale line with a customer: '0' a sale, '1' a refund (which
-- takes its points back); the points are the amount at head office's rate in
-- percent (본사설정 '포인트율'; missing or not a number: no points).
DROP VIEW IF EXISTS 장부고객포인트;
CREATE VIEW 장부고객포인트 AS
    SELECT TRIM(r.고객코드) AS 고객번호, r.판매일자 AS 구매일자,
           CASE r.작업구분 WHEN '1' THEN '1' ELSE '0' END AS 구매구분,
           ROUND(COALESCE(r.실판매금액, 0) *
                     COALESCE((SELECT MAX(CASE WHEN TRIM(s.설정값) GLOB '[0-9]*'
                                                AND TRIM(s.설정값) NOT GLOB '*[^0-9.]*'
                                               THEN CAST(TRIM(s.설정값) AS REAL) END)
                                 FROM 본사설정 s WHERE s.구분 = '포인트율'), 0) / 100, 0) AS 포인트1,
           r.매장코드 AS 구매매장, r.판매수량 AS 구매수량, r.실판매금액 AS 구매금액, r.판매번호 AS 판매전표,
           r.판매연번 AS 판매연번
      FROM 영업판매 r
     WHERE TRIM(r.고객코드) <> '' AND r.작업구분 IN ('0', '1') AND r.판매번호 > ' ' AND r.판매연번 > ' ';

-- @@ triggers

-- A changed row is the old one taken out and the new one added: each
-- trigger below that takes a row out before a DELETE also runs before an
-- UPDATE, each that adds one after an INSERT also runs after an UPDATE
-- (pos_books_..._update_old and _update_new, made from these by Books.cpp).

-- Each parked movement into its day row, its year and running rows and the
-- chain's running stock (a movement of nothing moves none); then it is gone.
DROP TRIGGER IF EXISTS pos_books_apply;
CREATE TRIGGER pos_books_apply AFTER INSERT ON 장부대기
BEGIN
    INSERT INTO 영업매장일계 (매장코드, 발생일자, 누계구분, 판매구분, 품번, 색상, 사이즈, 사이즈위치, 수량, 판매금액,
                              공급금액, 부가세금액)
    SELECT NEW.매장코드, NEW.발생일자, NEW.누계구분, NEW.판매구분, NEW.품번, NEW.색상, NEW.사이즈, NEW.사이즈위치,
           NEW.부호 * NEW.수량, NEW.부호 * NEW.판매금액, NEW.부호 * NEW.공급금액, NEW.부호 * NEW.부가세금액
     WHERE NEW.수량 <> 0 OR NEW.판매금액 <> 0 OR NEW.공급금액 <> 0 OR NEW.부가세금액 <> 0
        ON CONFLICT (매장코드, 발생일자, 품번, 색상, 사이즈, 누계구분, 판매구분) DO UPDATE
       SET 수량 = COALESCE(수량, 0) + excluded.수량, 판매금액 = COALESCE(판매금액, 0) + excluded.판매금액,
           공급금액 = COALESCE(공급금액, 0) + excluded.공급금액,
           부가세금액 = COALESCE(부가세금액, 0) + excluded.부가세금액, 사이즈위치 = COALESCE(사이즈위치, excluded.사이즈위치);
    INSERT INTO 영업매장년계 (매장코드, 발생년, 누계구분, 판매구분, 품번, 색상, 사이즈, 사이즈위치, 수량, 판매금액)
    SELECT NEW.매장코드, y.발생년, NEW.누계구분, NEW.판매구분, NEW.품번, NEW.색상, NEW.사이즈, NEW.사이즈위치,
           NEW.부호 * NEW.수량, NEW.부호 * NEW.판매금액
      FROM (SELECT SUBSTR(NEW.발생일자, 1, 4) AS 발생년 UNION ALL SELECT 'ZZZZ') y
     WHERE NEW.수량 <> 0 OR NEW.판매금액 <> 0
        ON CONFLICT (매장코드, 발생년, 품번, 색상, 사이즈, 누계구분, 판매구분) DO UPDATE
       SET 수량 = COALESCE(수량, 0) + excluded.수량, 판매금액 = COALESCE(판매금액, 0) + excluded.판매금액,
           사이즈위치 = COALESCE(사이즈위치, excluded.사이즈위치);
    INSERT INTO 영업전매장누계 (품번, 색상, 사이즈, 판매구분, 분할, 사이즈위치, 수량)
    SELECT NEW.품번, NEW.색상, NEW.사이즈, NEW.판매구분, SUBSTR(NEW.매장코드, LENGTH(NEW.매장코드), 1), NEW.사이즈위치,
           CASE WHEN NEW.누계구분 IN ('A', 'B', 'C', 'D', 'E', 'F', 'G') THEN NEW.부호 * NEW.수량
                ELSE -NEW.부호 * NEW.수량 END
     WHERE NEW.누계구분 IN ('A', 'B', 'C', 'D', 'E', 'F', 'G', 'K', 'L', 'M', 'N', 'O', 'P', 'Q', '9')
       AND (NEW.수량 <> 0 OR NEW.판매금액 <> 0)
        ON CONFLICT (품번, 색상, 사이즈, 판매구분, 분할) DO UPDATE
       SET 수량 = COALESCE(수량, 0) + excluded.수량, 사이즈위치 = COALESCE(사이즈위치, excluded.사이즈위치);
    DELETE FROM 장부대기 WHERE rowid = NEW.rowid;
END;

-- A sale line also keeps its record and, with a customer, its points.
DROP TRIGGER IF EXISTS pos_books_sales_insert;
CREATE TRIGGER pos_books_sales_insert AFTER INSERT ON 영업판매
BEGIN
    INSERT INTO 장부대기 SELECT 1, v.* FROM 장부이동판매 v WHERE v.행번호 = NEW.rowid;
    INSERT INTO 판매자료 (매장코드, 판매일자, 판매전표, 판매연번, 고객번호, 품번, 색상, 사이즈, 판매수량, 판매금액)
    SELECT * FROM 장부판매자료 v
     WHERE v.매장코드 = NEW.매장코드 AND v.판매일자 = NEW.판매일자 AND v.판매전표 = NEW.판매번호
       AND v.판매연번 = NEW.판매연번;
    INSERT INTO 고객포인트 (고객번호, 구매일자, 구매구분, 포인트1, 구매매장, 구매수량, 구매금액, 판매전표, 판매연번)
    SELECT * FROM 장부고객포인트 v
     WHERE v.구매매장 = NEW.매장코드 AND v.구매일자 = NEW.판매일자 AND v.판매전표 = NEW.판매번호
       AND v.판매연번 = NEW.판매연번;
END;

DROP TRIGGER IF EXISTS pos_books_sales_delete;
CREATE TRIGGER pos_books_sales_delete BEFORE DELETE ON 영업판매
BEGIN
    INSERT INTO 장부대기 SELECT -1, v.* FROM 장부이동판매 v WHERE v.행번호 = OLD.rowid;
    DELETE FROM 판매자료
     WHERE 매장코드 = OLD.매장코드 AND 판매일자 = OLD.판매일자 AND 판매전표 = OLD.판매번호 AND 판매연번 = OLD.판매연번;
    DELETE FROM 고객포인트
     WHERE 구매매장 = OLD.매장코드 AND 구매일자 = OLD.판매일자 AND 판매전표 = OLD.판매번호 AND 판매연번 = OLD.판매연번;
END;


DROP TRIGGER IF EXISTS pos_books_transfers_insert;
CREATE TRIGGER pos_books_transfers_insert AFTER INSERT ON 영업수평이동
BEGIN
    INSERT INTO 장부대기 SELECT 1, v.* FROM 장부이동수평 v WHERE v.행번호 = NEW.rowid;
END;
DROP TRIGGER IF EXISTS pos_books_transfers_delete;
CREATE TRIGGER pos_books_transfers_delete BEFORE DELETE ON 영업수평이동
BEGIN
    INSERT INTO 장부대기 SELECT -1, v.* FROM 장부이동수평 v WHERE v.행번호 = OLD.rowid;
END;

DROP TRIGGER IF EXISTS pos_books_shipments_insert;
CREATE TRIGGER pos_books_shipments_insert AFTER INSERT ON 영업출고반품
BEGIN
    INSERT INTO 장부대기 SELECT 1, v.* FROM 장부이동출고 v WHERE v.행번호 = NEW.rowid;
END;
DROP TRIGGER IF EXISTS pos_books_shipments_delete;
CREATE TRIGGER pos_books_shipments_delete BEFORE DELETE ON 영업출고반품
BEGIN
    INSERT INTO 장부대기 SELECT -1, v.* FROM 장부이동출고 v WHERE v.행번호 = OLD.rowid;
END;

DROP TRIGGER IF EXISTS pos_books_counts_insert;
CREATE TRIGGER pos_books_counts_insert AFTER INSERT ON 영업재고실사누계
BEGIN
    INSERT INTO 장부대기 SELECT 1, v.* FROM 장부이동실사 v WHERE v.행번호 = NEW.rowid;
END;
DROP TRIGGER IF EXISTS pos_books_counts_delete;
CREATE TRIGGER pos_books_counts_delete BEFORE DELETE ON 영업재고실사누계
BEGIN
    INSERT INTO 장부대기 SELECT -1, v.* FROM 장부이동실사 v WHERE v.행번호 = OLD.rowid;
END;
