-- PostgreSQL only: the functions and views a store's login reads other
-- stores' rows through. Created by pos-admin init and upgrade (every statement
-- can run again), owned by pos_owner once pos-admin secure has run.
-- @SCHEMA@ is replaced by the schema the objects are made in, so that each
-- function's search_path is fixed to it. Statements end with a line that ends
-- in a semicolon outside a $$ body.

-- The store a login stands for: store_a1001 is store A1001. Head office's and
-- the database owner's logins stand for no store. Policies compare with this
-- (current_user, inlined, so index scans stay); the functions below, which run
-- as their owner, read the login itself (session_user).
CREATE OR REPLACE FUNCTION pos_current_store() RETURNS varchar
    LANGUAGE sql STABLE
    AS $$ SELECT CASE WHEN current_user::text LIKE 'store\_%' THEN upper(substr(current_user::text, 7)) END $$;

CREATE OR REPLACE FUNCTION pos_login_store() RETURNS varchar
    LANGUAGE sql STABLE
    AS $$ SELECT CASE WHEN session_user::text LIKE 'store\_%' THEN upper(substr(session_user::text, 7)) END $$;

-- The highest receiving number a store has on a day, for the sender of a
-- transfer to number its lines. Only stores have receiving numbers.
CREATE OR REPLACE FUNCTION pos_last_receipt_number(p_date varchar, p_receiver varchar) RETURNS varchar
    LANGUAGE sql STABLE SECURITY DEFINER
    SET search_path = @SCHEMA@, pg_temp
    AS $$
        SELECT MAX(t.반입번호)
          FROM 영업수평이동 t
         WHERE t.발생일자 = p_date AND t.반입매장코드 = p_receiver
           AND EXISTS (SELECT 1 FROM 공통거래처마스터 g
                        WHERE g.거래처구분 = 'M' AND g.거래처코드 = p_receiver)
    $$;

-- Whether another slip than the caller's own (sender, sending number) holds a
-- receiving number: tells a number conflict from another failure. A store's
-- login always asks as itself.
CREATE OR REPLACE FUNCTION pos_receipt_number_taken(p_date varchar, p_receiver varchar, p_number varchar,
                                                    p_sender varchar, p_send_no varchar) RETURNS boolean
    LANGUAGE sql STABLE SECURITY DEFINER
    SET search_path = @SCHEMA@, pg_temp
    AS $$
        SELECT EXISTS (
            SELECT 1 FROM 영업수평이동 t
             WHERE t.발생일자 = p_date AND t.반입매장코드 = p_receiver AND t.반입번호 = p_number
               AND NOT (t.반출매장코드 = COALESCE(pos_login_store(), p_sender) AND t.반출번호 = p_send_no))
    $$;

-- The receiving store's price rows of one product on a day, for a transfer:
-- the same rows the store's own price look-up reads, for stores only.
CREATE OR REPLACE FUNCTION pos_transfer_price(p_receiver varchar, p_style varchar, p_colour varchar,
                                              p_date varchar)
    RETURNS TABLE (판매구분 varchar, 매장수수료율 numeric, 중간수수료율 numeric, 할인율 numeric,
                   최초판매단가 numeric, 현판매단가 numeric, 균일품번 varchar, 균일색상 varchar)
    LANGUAGE sql STABLE SECURITY DEFINER
    SET search_path = @SCHEMA@, pg_temp
    AS $$
        SELECT p.판매구분, p.매장수수료율, p.중간수수료율, p.할인율, p.최초판매단가, p.현판매단가,
               p.균일품번, p.균일색상
          FROM 영업제품단가 p
         WHERE p.매장코드 = p_receiver AND p.품번 = p_style AND p.색상 = p_colour
           AND p.판매구분 <> '1' AND p.가격적용시작일 <= p_date AND p.가격적용종료일 >= p_date
           AND EXISTS (SELECT 1 FROM 공통거래처마스터 g
                        WHERE g.거래처구분 = 'M' AND g.거래처코드 = p_receiver)
    $$;

-- The highest customer serial under a store's prefix ("A1001-0042" gives
-- 0042), over every customer: a code stays taken when its customer moved to
-- another store. A store's login may ask only for its own prefix.
CREATE OR REPLACE FUNCTION pos_last_customer_serial(p_store varchar) RETURNS varchar
    LANGUAGE plpgsql STABLE SECURITY DEFINER
    SET search_path = @SCHEMA@, pg_temp
    AS $$
    BEGIN
        IF pos_login_store() IS NOT NULL AND pos_login_store() <> p_store THEN
            RAISE EXCEPTION 'permission denied for store %', p_store USING ERRCODE = '42501';
        END IF;
        RETURN (SELECT MAX(SUBSTR(c.고객코드, length(p_store) + 2, 4))
                  FROM 공통고객정보 c
                 WHERE c.고객코드 BETWEEN p_store || '-' AND p_store || '-ZZZZ');
    END
    $$;

-- Names and telephone numbers of the customers a store's reports show: its
-- own, and other stores' customers who bought in it. No resident number, no
-- birth date. Head office's logins see every customer.
CREATE OR REPLACE VIEW 공통고객연락처 AS
    SELECT c.고객코드, c.성명, c.자택전화번호, c.이동전화번호, c.직장전화번호, c.주거래처매장
      FROM 공통고객정보 c
     WHERE pos_current_store() IS NULL
        OR c.주거래처매장 = pos_current_store()
        OR EXISTS (SELECT 1 FROM 영업판매 s
                    WHERE s.고객코드 = c.고객코드 AND s.매장코드 = pos_current_store())
        OR EXISTS (SELECT 1 FROM 고객포인트 p
                    WHERE p.고객번호 = c.고객코드 AND p.구매매장 = pos_current_store());
