-- PostgreSQL only: who a login stands for, and the functions and views a
-- store's login reads other stores' rows through. Created by pos-admin init
-- and upgrade (every statement can run again), owned by pos_owner once
-- pos-admin secure has run. @SCHEMA@ is replaced by the schema the objects are
-- made in. Statements end with a line that ends in a semicolon outside a $$
-- body.
--
-- Every function here runs with search_path = pg_catalog, pg_temp and names
-- every table, function, type and operator with its schema: a login that
-- makes a temporary type or function of the same name as one used here (pg_temp
-- is searched first for types unless it is named last) finds nothing to hijack.

-- The store each store login stands for. Head office keeps it (pos-admin
-- store-login writes a row); stores cannot read or change it. A login without
-- a row stands for no store and, unless it is head office's, sees nothing.
CREATE TABLE IF NOT EXISTS @SCHEMA@.매장계정 (
    로그인 VARCHAR(63) NOT NULL PRIMARY KEY,
    매장코드 VARCHAR(10) NOT NULL
);

-- The store of the session's login. session_user, not current_user: SET ROLE
-- changes current_user (to pos_store, say) but never the login that signed on.
-- PL/pgSQL keeps the plan of its select for the session: every statement a
-- store runs calls this once.
CREATE OR REPLACE FUNCTION @SCHEMA@.pos_current_store() RETURNS varchar
    LANGUAGE plpgsql STABLE SECURITY DEFINER
    SET search_path = pg_catalog, pg_temp
    AS $$
    BEGIN
        RETURN (SELECT m.매장코드 FROM @SCHEMA@.매장계정 m
                 WHERE m.로그인 OPERATOR(pg_catalog.=) SESSION_USER::pg_catalog.text);
    END
    $$;

-- The same, under the name counters of an earlier release ask for.
CREATE OR REPLACE FUNCTION @SCHEMA@.pos_login_store() RETURNS varchar
    LANGUAGE sql STABLE SECURITY DEFINER
    SET search_path = pg_catalog, pg_temp
    AS $$ SELECT @SCHEMA@.pos_current_store() $$;

-- Whether the session's login is head office's: a member of pos_office or of
-- pos_owner (a superuser is a member of every role). Before pos-admin secure
-- has made the roles there is no head office and no store.
CREATE OR REPLACE FUNCTION @SCHEMA@.pos_is_office() RETURNS boolean
    LANGUAGE plpgsql STABLE SECURITY DEFINER
    SET search_path = pg_catalog, pg_temp
    AS $$
    DECLARE
        r pg_catalog.text;
    BEGIN
        FOREACH r IN ARRAY ARRAY['pos_office', 'pos_owner']::pg_catalog.text[]
        LOOP
            IF EXISTS (SELECT 1 FROM pg_catalog.pg_roles g WHERE g.rolname OPERATOR(pg_catalog.=) r)
               AND pg_catalog.pg_has_role(SESSION_USER, r, 'MEMBER') THEN
                RETURN true;
            END IF;
        END LOOP;
        RETURN false;
    END
    $$;

-- The earliest date (yyyymmdd) a store may still register documents for:
-- the server's today minus 등록제한's period, as the sign-on computes it. No
-- period stored: no limit ('00000000'). Today is the server's in the time zone
-- pos-admin upgrade found (@TIMEZONE@), so that a session's SET TimeZone
-- cannot move the day.
CREATE OR REPLACE FUNCTION @SCHEMA@.pos_closing_date() RETURNS varchar
    LANGUAGE plpgsql STABLE SECURITY DEFINER
    SET search_path = pg_catalog, pg_temp
    AS $$
    BEGIN
        RETURN COALESCE(
            (SELECT pg_catalog.to_char(
                        CAST(CAST(pg_catalog.timezone('@TIMEZONE@', pg_catalog.now()) AS pg_catalog.date)
                             OPERATOR(pg_catalog.-) CAST(l.기간 AS pg_catalog.int4) AS pg_catalog.timestamp),
                        'YYYYMMDD')
               FROM @SCHEMA@.등록제한 l WHERE l.기간 IS NOT NULL LIMIT 1),
            '00000000');
    END
    $$;

-- The same for sales slips, which a counter's journal may send after their
-- day closed: head office's grace ('판매유예일수' in 본사설정, 3 days unless set)
-- earlier. One statement of its own, no nested call: every sale's insert asks.
CREATE OR REPLACE FUNCTION @SCHEMA@.pos_sales_closing_date() RETURNS varchar
    LANGUAGE plpgsql STABLE SECURITY DEFINER
    SET search_path = pg_catalog, pg_temp
    AS $$
    BEGIN
        RETURN COALESCE(
            (SELECT pg_catalog.to_char(
                        CAST(CAST(pg_catalog.timezone('@TIMEZONE@', pg_catalog.now()) AS pg_catalog.date)
                             OPERATOR(pg_catalog.-) CAST(l.기간 AS pg_catalog.int4)
                             OPERATOR(pg_catalog.-) COALESCE(
                                 (SELECT CAST(pg_catalog.btrim(s.설정값) AS pg_catalog.int4) FROM @SCHEMA@.본사설정 s
                                   WHERE s.구분 OPERATOR(pg_catalog.=) '판매유예일수'
                                     AND pg_catalog.btrim(s.설정값) OPERATOR(pg_catalog.~) '^[0-9]{1,4}$'), 3)
                             AS pg_catalog.timestamp),
                        'YYYYMMDD')
               FROM @SCHEMA@.등록제한 l WHERE l.기간 IS NOT NULL LIMIT 1),
            '00000000');
    END
    $$;

-- The highest receiving number a store has on a day, for the sender of a
-- transfer to number its lines. Only stores have receiving numbers.
CREATE OR REPLACE FUNCTION @SCHEMA@.pos_last_receipt_number(p_date varchar, p_receiver varchar) RETURNS varchar
    LANGUAGE sql STABLE SECURITY DEFINER
    SET search_path = pg_catalog, pg_temp
    AS $$
        SELECT pg_catalog.max(t.반입번호)
          FROM @SCHEMA@.영업수평이동 t
         WHERE t.발생일자 OPERATOR(pg_catalog.=) p_date AND t.반입매장코드 OPERATOR(pg_catalog.=) p_receiver
           AND EXISTS (SELECT 1 FROM @SCHEMA@.공통거래처마스터 g
                        WHERE g.거래처구분 OPERATOR(pg_catalog.=) 'M'
                          AND g.거래처코드 OPERATOR(pg_catalog.=) p_receiver)
    $$;

-- Whether another slip than the caller's own (sender, sending number) holds a
-- receiving number: tells a number conflict from another failure. A store's
-- login always asks as itself.
CREATE OR REPLACE FUNCTION @SCHEMA@.pos_receipt_number_taken(p_date varchar, p_receiver varchar, p_number varchar,
                                                             p_sender varchar, p_send_no varchar) RETURNS boolean
    LANGUAGE sql STABLE SECURITY DEFINER
    SET search_path = pg_catalog, pg_temp
    AS $$
        SELECT EXISTS (
            SELECT 1 FROM @SCHEMA@.영업수평이동 t
             WHERE t.발생일자 OPERATOR(pg_catalog.=) p_date AND t.반입매장코드 OPERATOR(pg_catalog.=) p_receiver
               AND t.반입번호 OPERATOR(pg_catalog.=) p_number
               AND NOT (t.반출매장코드 OPERATOR(pg_catalog.=) COALESCE(@SCHEMA@.pos_current_store(), p_sender)
                        AND t.반출번호 OPERATOR(pg_catalog.=) p_send_no))
    $$;

-- The receiving store's price rows of one product on a day, for a transfer:
-- the same rows the store's own price look-up reads, for stores only.
CREATE OR REPLACE FUNCTION @SCHEMA@.pos_transfer_price(p_receiver varchar, p_style varchar, p_colour varchar,
                                                       p_date varchar)
    RETURNS TABLE (판매구분 varchar, 매장수수료율 numeric, 중간수수료율 numeric, 할인율 numeric,
                   최초판매단가 numeric, 현판매단가 numeric, 균일품번 varchar, 균일색상 varchar)
    LANGUAGE sql STABLE SECURITY DEFINER
    SET search_path = pg_catalog, pg_temp
    AS $$
        SELECT p.판매구분, p.매장수수료율, p.중간수수료율, p.할인율, p.최초판매단가, p.현판매단가,
               p.균일품번, p.균일색상
          FROM @SCHEMA@.영업제품단가 p
         WHERE p.매장코드 OPERATOR(pg_catalog.=) p_receiver AND p.품번 OPERATOR(pg_catalog.=) p_style
           AND p.색상 OPERATOR(pg_catalog.=) p_colour AND p.판매구분 OPERATOR(pg_catalog.<>) '1'
           AND p.가격적용시작일 OPERATOR(pg_catalog.<=) p_date AND p.가격적용종료일 OPERATOR(pg_catalog.>=) p_date
           AND EXISTS (SELECT 1 FROM @SCHEMA@.공통거래처마스터 g
                        WHERE g.거래처구분 OPERATOR(pg_catalog.=) 'M'
                          AND g.거래처코드 OPERATOR(pg_catalog.=) p_receiver)
    $$;

-- The highest customer serial under a store's prefix ("A1001-0042" gives
-- 0042), over every customer: a code stays taken when its customer moved to
-- another store. A store's login may ask only for its own prefix.
CREATE OR REPLACE FUNCTION @SCHEMA@.pos_last_customer_serial(p_store varchar) RETURNS varchar
    LANGUAGE plpgsql STABLE SECURITY DEFINER
    SET search_path = pg_catalog, pg_temp
    AS $$
    BEGIN
        IF NOT @SCHEMA@.pos_is_office()
           AND @SCHEMA@.pos_current_store() IS DISTINCT FROM p_store THEN
            RAISE EXCEPTION '다른 매장의 고객번호는 조회할 수 없습니다: %', p_store USING ERRCODE = '42501';
        END IF;
        RETURN (SELECT pg_catalog.max(pg_catalog.substr(c.고객코드, pg_catalog.length(p_store) OPERATOR(pg_catalog.+) 2, 4))
                  FROM @SCHEMA@.공통고객정보 c
                 WHERE c.고객코드 OPERATOR(pg_catalog.>=) (p_store OPERATOR(pg_catalog.||) '-')
                   AND c.고객코드 OPERATOR(pg_catalog.<=) (p_store OPERATOR(pg_catalog.||) '-ZZZZ'));
    END
    $$;

-- Holds a lock on one store's `p_scope` ("messages", "peer-sales") until the
-- transaction ends. The key is made here from the scope and the store, and a
-- store's login may take only its own store's keys: one store cannot hold up
-- another's saves. Stores cannot call the advisory lock functions themselves.
CREATE OR REPLACE FUNCTION @SCHEMA@.pos_lock_store(p_scope varchar, p_store varchar) RETURNS void
    LANGUAGE plpgsql VOLATILE SECURITY DEFINER
    SET search_path = pg_catalog, pg_temp
    AS $$
    BEGIN
        IF NOT @SCHEMA@.pos_is_office()
           AND @SCHEMA@.pos_current_store() IS DISTINCT FROM p_store THEN
            RAISE EXCEPTION '다른 매장의 잠금은 잡을 수 없습니다: %', p_store USING ERRCODE = '42501';
        END IF;
        PERFORM pg_catalog.pg_advisory_xact_lock(pg_catalog.hashtextextended(
            'pos:' OPERATOR(pg_catalog.||) p_scope OPERATOR(pg_catalog.||) ':' OPERATOR(pg_catalog.||) p_store, 0));
    END
    $$;

-- Removes the open lines of one sending slip (all of them, or those to one
-- receiver) and says how many: what a store's DELETE would do, so that stores
-- need no DELETE on the shared transfer table (which would let one LOCK it).
-- Received lines and lines dated before the closing date stay.
CREATE OR REPLACE FUNCTION @SCHEMA@.pos_delete_transfer(p_sender varchar, p_date varchar, p_number varchar,
                                                        p_receiver varchar) RETURNS integer
    LANGUAGE plpgsql VOLATILE SECURITY DEFINER
    SET search_path = pg_catalog, pg_temp
    AS $$
    DECLARE
        n integer;
    BEGIN
        IF NOT @SCHEMA@.pos_is_office() THEN
            IF @SCHEMA@.pos_current_store() IS DISTINCT FROM p_sender THEN
                RAISE EXCEPTION '다른 매장의 반출 전표는 지울 수 없습니다: %', p_sender USING ERRCODE = '42501';
            END IF;
            IF p_date OPERATOR(pg_catalog.<) @SCHEMA@.pos_closing_date() THEN
                RAISE EXCEPTION '등록제한기간입니다: %', p_date USING ERRCODE = '42501';
            END IF;
        END IF;
        -- The lines are locked in slip order first, the order a receipt
        -- locks them in, so that a delete and a receipt cannot deadlock.
        PERFORM 1 FROM @SCHEMA@.영업수평이동 t
          WHERE t.발생일자 OPERATOR(pg_catalog.=) p_date AND t.반출매장코드 OPERATOR(pg_catalog.=) p_sender
            AND t.반출번호 OPERATOR(pg_catalog.=) p_number
            AND COALESCE(t.인수증구분, '0') OPERATOR(pg_catalog.<>) '1'
            AND (p_receiver IS NULL OR t.반입매장코드 OPERATOR(pg_catalog.=) p_receiver)
          ORDER BY t.반출번호, t.반출연번, t.반입매장코드
          FOR UPDATE;
        DELETE FROM @SCHEMA@.영업수평이동 t
         WHERE t.발생일자 OPERATOR(pg_catalog.=) p_date AND t.반출매장코드 OPERATOR(pg_catalog.=) p_sender
           AND t.반출번호 OPERATOR(pg_catalog.=) p_number
           AND COALESCE(t.인수증구분, '0') OPERATOR(pg_catalog.<>) '1'
           AND (p_receiver IS NULL OR t.반입매장코드 OPERATOR(pg_catalog.=) p_receiver);
        GET DIAGNOSTICS n = ROW_COUNT;
        RETURN n;
    END
    $$;

-- Deletes one of the store's own customers and says how many rows went (0
-- or 1): what a store's DELETE would do, so that stores need no DELETE on the
-- customers every counter looks up (which would let one LOCK the table).
CREATE OR REPLACE FUNCTION @SCHEMA@.pos_delete_customer(p_customer varchar) RETURNS integer
    LANGUAGE plpgsql VOLATILE SECURITY DEFINER
    SET search_path = pg_catalog, pg_temp
    AS $$
    DECLARE
        n integer;
    BEGIN
        DELETE FROM @SCHEMA@.공통고객정보 c
         WHERE c.고객코드 OPERATOR(pg_catalog.=) p_customer
           AND (@SCHEMA@.pos_is_office() OR c.주거래처매장 OPERATOR(pg_catalog.=) @SCHEMA@.pos_current_store());
        GET DIAGNOSTICS n = ROW_COUNT;
        RETURN n;
    END
    $$;

-- Whether head office processed any line of a store's return slip (a
-- 지시구분 other than '0'): such a slip takes no new line and loses none.
CREATE OR REPLACE FUNCTION @SCHEMA@.pos_return_slip_processed(p_store varchar, p_date varchar, p_number varchar)
    RETURNS boolean
    LANGUAGE plpgsql STABLE SECURITY DEFINER
    SET search_path = pg_catalog, pg_temp
    AS $$
    BEGIN
        RETURN EXISTS (SELECT 1 FROM @SCHEMA@.영업출고지시 o
                        WHERE o.매장코드 OPERATOR(pg_catalog.=) p_store AND o.지시일자 OPERATOR(pg_catalog.=) p_date
                                 AND o.지시번호 OPERATOR(pg_catalog.=) p_number
                                 AND COALESCE(o.지시구분, '0') OPERATOR(pg_catalog.<>) '0');
    END
    $$;

-- Whether head office confirmed a store's count (a line with 확정여부 '1'):
-- a confirmed count takes no new line and loses none.
CREATE OR REPLACE FUNCTION @SCHEMA@.pos_count_confirmed(p_store varchar, p_date varchar, p_number varchar)
    RETURNS boolean
    LANGUAGE plpgsql STABLE SECURITY DEFINER
    SET search_path = pg_catalog, pg_temp
    AS $$
    BEGIN
        RETURN EXISTS (SELECT 1 FROM @SCHEMA@.영업재고실사일계 c
                               WHERE c.거래처코드 OPERATOR(pg_catalog.=) p_store AND c.거래처구분 OPERATOR(pg_catalog.=) 'M'
                                 AND c.실사일자 OPERATOR(pg_catalog.=) p_date AND c.실사번호 OPERATOR(pg_catalog.=) p_number
                                 AND c.확정여부 OPERATOR(pg_catalog.=) '1');
    END
    $$;

-- Writes that the session's store was shown the contact data of a customer of
-- another store, for head office to see, and answers true. Called by the
-- customer-contact view for such customers only; repeated within one
-- transaction it writes one row.
CREATE OR REPLACE FUNCTION @SCHEMA@.pos_log_contact_read(p_customer varchar) RETURNS boolean
    LANGUAGE plpgsql VOLATILE SECURITY DEFINER
    SET search_path = pg_catalog, pg_temp
    AS $$
    DECLARE
        store pg_catalog.varchar := @SCHEMA@.pos_current_store();
    BEGIN
        -- Called directly, it logs only what the view would have shown.
        IF store IS NULL OR NOT EXISTS (
               SELECT 1 FROM @SCHEMA@.영업판매 s
                WHERE s.고객코드 OPERATOR(pg_catalog.=) p_customer AND s.매장코드 OPERATOR(pg_catalog.=) store
                  AND s.작업구분 OPERATOR(pg_catalog.=) '0'
                  AND s.판매수량 OPERATOR(pg_catalog.>) 0 AND s.실판매금액 OPERATOR(pg_catalog.>) 0
               UNION ALL
               SELECT 1 FROM @SCHEMA@.고객포인트 p
                WHERE p.고객번호 OPERATOR(pg_catalog.=) p_customer AND p.구매매장 OPERATOR(pg_catalog.=) store
                  AND p.구매구분 OPERATOR(pg_catalog.=) '0'
                  AND p.구매수량 OPERATOR(pg_catalog.>) 0 AND p.구매금액 OPERATOR(pg_catalog.>) 0) THEN
            RETURN false;
        END IF;
        INSERT INTO @SCHEMA@.고객접근기록 (기록키, 접근일시, 매장코드, 접속계정, 단말기, 고객코드, 행위)
        SELECT pg_catalog.gen_random_uuid()::pg_catalog.text, pg_catalog.now(), store,
               SESSION_USER::pg_catalog.text, pg_catalog.host(pg_catalog.inet_client_addr()), p_customer,
               '타매장고객조회'
         WHERE NOT EXISTS (SELECT 1 FROM @SCHEMA@.고객접근기록 a
                            WHERE a.고객코드 OPERATOR(pg_catalog.=) p_customer
                              AND a.접근일시 OPERATOR(pg_catalog.=) pg_catalog.now()
                              AND a.접속계정 OPERATOR(pg_catalog.=) SESSION_USER::pg_catalog.text
                              AND a.행위 OPERATOR(pg_catalog.=) '타매장고객조회');
        RETURN true;
    END
    $$;

-- Names and telephone numbers of the customers a store's reports show: its
-- own, and other stores' customers whom the store's own sale named with a
-- positive quantity and amount (or head office booked such a purchase in the
-- store); each such showing of another store's customer is logged. No
-- resident number, no birth date. Head office's logins see every customer; a
-- login that is neither a store's nor head office's sees none. A security
-- barrier: the view's conditions run before any function of the caller's.
CREATE OR REPLACE VIEW @SCHEMA@.공통고객연락처 WITH (security_barrier = true) AS
    SELECT c.고객코드, c.성명, c.자택전화번호, c.이동전화번호, c.직장전화번호, c.주거래처매장
      FROM @SCHEMA@.공통고객정보 c
     WHERE (SELECT @SCHEMA@.pos_is_office())
        OR c.주거래처매장 OPERATOR(pg_catalog.=) (SELECT @SCHEMA@.pos_current_store())
        OR (c.고객코드 IN (SELECT s.고객코드 FROM @SCHEMA@.영업판매 s
                             WHERE s.매장코드 OPERATOR(pg_catalog.=) (SELECT @SCHEMA@.pos_current_store())
                               AND s.작업구분 OPERATOR(pg_catalog.=) '0'
                               AND s.판매수량 OPERATOR(pg_catalog.>) 0 AND s.실판매금액 OPERATOR(pg_catalog.>) 0
                            UNION ALL
                            SELECT p.고객번호 FROM @SCHEMA@.고객포인트 p
                             WHERE p.구매매장 OPERATOR(pg_catalog.=) (SELECT @SCHEMA@.pos_current_store())
                               AND p.구매구분 OPERATOR(pg_catalog.=) '0'
                               AND p.구매수량 OPERATOR(pg_catalog.>) 0 AND p.구매금액 OPERATOR(pg_catalog.>) 0)
            AND @SCHEMA@.pos_log_contact_read(c.고객코드));

-- Every store's stock quantities, without amounts.
CREATE OR REPLACE VIEW @SCHEMA@.영업매장년계수량 WITH (security_barrier = true) AS
    SELECT 매장코드, 발생년, 누계구분, 판매구분, 품번, 색상, 사이즈, 사이즈위치, 수량 FROM @SCHEMA@.영업매장년계;
CREATE OR REPLACE VIEW @SCHEMA@.영업매장일계수량 WITH (security_barrier = true) AS
    SELECT 매장코드, 발생일자, 누계구분, 판매구분, 품번, 색상, 사이즈, 사이즈위치, 수량 FROM @SCHEMA@.영업매장일계;

-- A resident number is stored only sealed ("enc1:" and the Base64 of a nonce,
-- the cipher text and its tag: at least 56 characters after the prefix) or not
-- at all, whoever writes it. Numbers kept in clear from before stay until
-- pos-admin encrypt-residents seals them (the constraint is not validated
-- against old rows), but no row can be written with one again.
DO $$
BEGIN
    IF NOT EXISTS (SELECT 1 FROM pg_catalog.pg_constraint
                    WHERE conname = 'ck_resident_sealed' AND conrelid = '@SCHEMA@.공통고객정보'::pg_catalog.regclass) THEN
        ALTER TABLE @SCHEMA@.공통고객정보 ADD CONSTRAINT ck_resident_sealed
            CHECK (주민등록번호 IS NULL OR 주민등록번호 = ''
                   OR 주민등록번호 ~ '^enc1:[A-Za-z0-9+/]{56,}={0,2}$') NOT VALID;
    END IF;
END
$$;
