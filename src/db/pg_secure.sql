-- PostgreSQL only: who may read and write what. Run by pos-admin secure as
-- the database owner or a superuser; every statement can run again.
-- @SCHEMA@ is the schema of the tables. Statements end with a line that ends
-- in a semicolon outside a $$ body.

DO $$
BEGIN
    IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'pos_owner') THEN
        CREATE ROLE pos_owner NOLOGIN;
    END IF;
    IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'pos_store') THEN
        CREATE ROLE pos_store NOLOGIN;
    END IF;
    IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'pos_office') THEN
        CREATE ROLE pos_office NOLOGIN;
    END IF;
END
$$;

-- Everything of the schema belongs to pos_owner; nobody else gets anything
-- but what is granted below.
DO $$
DECLARE
    r record;
BEGIN
    FOR r IN SELECT c.relname, c.relkind FROM pg_class c
              WHERE c.relnamespace = '@SCHEMA@'::regnamespace AND c.relkind IN ('r', 'v', 'S', 'p')
    LOOP
        EXECUTE format('ALTER %s %I.%I OWNER TO pos_owner',
                       CASE r.relkind WHEN 'v' THEN 'VIEW' WHEN 'S' THEN 'SEQUENCE' ELSE 'TABLE' END,
                       '@SCHEMA_NAME@', r.relname);
        EXECUTE format('REVOKE ALL ON %I.%I FROM PUBLIC', '@SCHEMA_NAME@', r.relname);
    END LOOP;
    FOR r IN SELECT p.oid::regprocedure AS f FROM pg_proc p
              WHERE p.pronamespace = '@SCHEMA@'::regnamespace AND p.proname LIKE 'pos\_%'
    LOOP
        EXECUTE format('ALTER FUNCTION %s OWNER TO pos_owner', r.f);
        EXECUTE format('REVOKE ALL ON FUNCTION %s FROM PUBLIC', r.f);
        EXECUTE format('GRANT EXECUTE ON FUNCTION %s TO pos_store, pos_office', r.f);
    END LOOP;
END
$$;

GRANT USAGE ON SCHEMA @SCHEMA@ TO pos_store, pos_office, pos_owner;
REVOKE CREATE ON SCHEMA @SCHEMA@ FROM PUBLIC;

-- Head office: every table, read and write.
GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA @SCHEMA@ TO pos_office;

-- Master data: read only for the stores.
GRANT SELECT ON 등록제한, 공통거래처마스터, 공통기초코드, 기초코드, 공통구분자, 영업작지마스터, 영업작지디테일,
    영업사이즈구분, 영업제품단가, 공통우편번호, 공지사항, 영업창고년계, 영업창고일계, 고객포인트 TO pos_store;

-- The store's own documents (row-level policies below keep them to the store).
GRANT SELECT, INSERT, UPDATE, DELETE ON 환경설정, 공통고객정보 TO pos_store;
GRANT SELECT, INSERT, DELETE ON 할인정보, 영업출고지시, 영업재고실사일계, 영업타사일매출, 동업계코드 TO pos_store;
GRANT SELECT, INSERT ON 영업판매 TO pos_store;
GRANT SELECT ON 판매결재, 판매자료, 영업출고반품, 영업재고실사누계, 영업매장년계, 영업매장일계 TO pos_store;
GRANT SELECT, UPDATE ON 공지사항확인 TO pos_store;
GRANT SELECT, INSERT, DELETE ON 영업수평이동 TO pos_store;
GRANT UPDATE (인수증구분, 반입일자) ON 영업수평이동 TO pos_store;
GRANT SELECT, INSERT, DELETE ON 메세지자료 TO pos_store;
GRANT UPDATE (상태) ON 메세지자료 TO pos_store;
GRANT SELECT ON 영업매장년계수량, 영업매장일계수량, 공통고객연락처 TO pos_store, pos_office;

-- Row-level security, forced so that not even the owner reads past it. The
-- owner's own policy lets the views and functions above, which run as
-- pos_owner, read what they are written to return.
DO $$
DECLARE
    t text;
BEGIN
    FOREACH t IN ARRAY ARRAY['환경설정', '할인정보', '영업판매', '판매결재', '판매자료', '영업출고지시',
                             '영업출고반품', '영업재고실사일계', '영업재고실사누계', '영업타사일매출',
                             '동업계코드', '공지사항확인', '영업수평이동', '메세지자료', '공통고객정보',
                             '영업매장년계', '영업매장일계', '영업제품단가', '고객포인트']
    LOOP
        EXECUTE format('ALTER TABLE %I ENABLE ROW LEVEL SECURITY', t);
        EXECUTE format('ALTER TABLE %I FORCE ROW LEVEL SECURITY', t);
        EXECUTE format('DROP POLICY IF EXISTS pos_owner_all ON %I', t);
        EXECUTE format('CREATE POLICY pos_owner_all ON %I TO pos_owner USING (true) WITH CHECK (true)', t);
        EXECUTE format('DROP POLICY IF EXISTS pos_office_all ON %I', t);
        EXECUTE format('CREATE POLICY pos_office_all ON %I TO pos_office USING (true) WITH CHECK (true)', t);
    END LOOP;
    -- Own rows only, read and write: one comparison with the store's column.
    FOREACH t IN ARRAY ARRAY['환경설정:매장코드', '할인정보:매장코드', '영업판매:매장코드', '판매결재:매장코드',
                             '판매자료:매장코드', '영업출고지시:매장코드', '영업출고반품:매장코드',
                             '영업재고실사일계:거래처코드', '영업재고실사누계:거래처코드',
                             '영업타사일매출:매장코드', '동업계코드:매장코드', '공지사항확인:매장코드',
                             '공통고객정보:주거래처매장', '영업매장년계:매장코드', '영업매장일계:매장코드',
                             '영업제품단가:매장코드']
    LOOP
        EXECUTE format('DROP POLICY IF EXISTS pos_store_own ON %I', split_part(t, ':', 1));
        EXECUTE format('CREATE POLICY pos_store_own ON %I TO pos_store USING (%I = pos_current_store()) '
                       'WITH CHECK (%I = pos_current_store())',
                       split_part(t, ':', 1), split_part(t, ':', 2), split_part(t, ':', 2));
    END LOOP;
END
$$;

-- Transfers: the sender and the receiver read the slip; the sender writes and
-- removes it while it is not received; the receiver changes only the receipt
-- columns (the column grant above) of the rows addressed to it.
DROP POLICY IF EXISTS pos_store_sent ON 영업수평이동;
CREATE POLICY pos_store_sent ON 영업수평이동 FOR SELECT TO pos_store USING (반출매장코드 = pos_current_store());
DROP POLICY IF EXISTS pos_store_received ON 영업수평이동;
CREATE POLICY pos_store_received ON 영업수평이동 FOR SELECT TO pos_store
    USING (반입매장코드 = pos_current_store());
DROP POLICY IF EXISTS pos_store_send ON 영업수평이동;
CREATE POLICY pos_store_send ON 영업수평이동 FOR INSERT TO pos_store
    WITH CHECK (반출매장코드 = pos_current_store() AND COALESCE(인수증구분, '0') <> '1');
DROP POLICY IF EXISTS pos_store_unsend ON 영업수평이동;
CREATE POLICY pos_store_unsend ON 영업수평이동 FOR DELETE TO pos_store
    USING (반출매장코드 = pos_current_store() AND COALESCE(인수증구분, '0') <> '1');
DROP POLICY IF EXISTS pos_store_receive ON 영업수평이동;
CREATE POLICY pos_store_receive ON 영업수평이동 FOR UPDATE TO pos_store
    USING (반입매장코드 = pos_current_store()) WITH CHECK (반입매장코드 = pos_current_store());

-- Messages: read what the store sent or received; the sender writes and
-- removes its own; a recipient only marks a message removed from its inbox
-- (the column grant on 상태 above).
DROP POLICY IF EXISTS pos_store_sent ON 메세지자료;
CREATE POLICY pos_store_sent ON 메세지자료 FOR SELECT TO pos_store USING (매장코드 = pos_current_store());
DROP POLICY IF EXISTS pos_store_received ON 메세지자료;
CREATE POLICY pos_store_received ON 메세지자료 FOR SELECT TO pos_store USING (전송매장 = pos_current_store());
DROP POLICY IF EXISTS pos_store_send ON 메세지자료;
CREATE POLICY pos_store_send ON 메세지자료 FOR INSERT TO pos_store WITH CHECK (매장코드 = pos_current_store());
DROP POLICY IF EXISTS pos_store_unsend ON 메세지자료;
CREATE POLICY pos_store_unsend ON 메세지자료 FOR DELETE TO pos_store USING (매장코드 = pos_current_store());
DROP POLICY IF EXISTS pos_store_dismiss ON 메세지자료;
CREATE POLICY pos_store_dismiss ON 메세지자료 FOR UPDATE TO pos_store
    USING (전송매장 = pos_current_store()) WITH CHECK (전송매장 = pos_current_store());

-- Points: the store's own purchases, and every purchase of its own customers
-- (the points a sale may use).
DROP POLICY IF EXISTS pos_store_own ON 고객포인트;
CREATE POLICY pos_store_own ON 고객포인트 FOR SELECT TO pos_store USING (구매매장 = pos_current_store());
DROP POLICY IF EXISTS pos_store_customer ON 고객포인트;
CREATE POLICY pos_store_customer ON 고객포인트 FOR SELECT TO pos_store
    USING (EXISTS (SELECT 1 FROM 공통고객정보 c WHERE c.고객코드 = 고객번호));
