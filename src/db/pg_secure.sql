-- PostgreSQL only: who may read and write what. Run by pos-admin secure as
-- the database owner or a superuser; every statement can run again, and a
-- run takes back what an earlier run granted that is no longer granted.
-- @SCHEMA@ is the schema of the tables. Statements end with a line that ends
-- in a semicolon outside a $$ body.
--
-- Written as if every store login were an attacker's: a store's rights are
-- the fewest its screens need, each policy compares with the store the
-- session's login maps to (never a value the client sends), and head
-- office's states of a document (a return processed, a count confirmed, a
-- transfer received) and the registration limit hold on the server whoever
-- writes.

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
-- but what is granted below (a store's earlier grants included).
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
        EXECUTE format('REVOKE ALL ON %I.%I FROM PUBLIC, pos_store', '@SCHEMA_NAME@', r.relname);
    END LOOP;
    FOR r IN SELECT p.oid::regprocedure AS f FROM pg_proc p
              WHERE p.pronamespace = '@SCHEMA@'::regnamespace AND p.proname LIKE 'pos\_%'
    LOOP
        EXECUTE format('ALTER FUNCTION %s OWNER TO pos_owner', r.f);
        EXECUTE format('REVOKE ALL ON FUNCTION %s FROM PUBLIC, pos_store', r.f);
    END LOOP;
END
$$;

GRANT USAGE ON SCHEMA @SCHEMA@ TO pos_store, pos_office, pos_owner;
REVOKE CREATE ON SCHEMA @SCHEMA@ FROM PUBLIC;

-- No temporary objects for anyone but head office: the server's functions
-- name everything with its schema, and a store has no use for pg_temp.
-- Advisory locks only through pos_lock_store, which takes a store's own keys
-- alone: a store holding another's key would stop that store's saves. Both
-- belong to the database, which only its owner or a superuser may change.
DO $$
DECLARE
    f text;
BEGIN
    IF (SELECT rolsuper FROM pg_roles WHERE rolname = current_user)
       OR pg_has_role(current_user, (SELECT datdba FROM pg_database WHERE datname = current_database()), 'MEMBER')
    THEN
        EXECUTE format('REVOKE TEMPORARY ON DATABASE %I FROM PUBLIC', current_database());
        EXECUTE format('GRANT TEMPORARY ON DATABASE %I TO pos_office, pos_owner', current_database());
    END IF;
    IF (SELECT rolsuper FROM pg_roles WHERE rolname = current_user) THEN
        FOR f IN SELECT p.oid::regprocedure::text FROM pg_proc p
                  WHERE p.pronamespace = 'pg_catalog'::regnamespace
                    AND (p.proname LIKE 'pg\_advisory\_%' OR p.proname LIKE 'pg\_try\_advisory\_%')
        LOOP
            EXECUTE format('REVOKE EXECUTE ON FUNCTION %s FROM PUBLIC', f);
            EXECUTE format('GRANT EXECUTE ON FUNCTION %s TO pos_owner, pos_office', f);
        END LOOP;
    ELSE
        RAISE WARNING 'advisory lock functions stay open to every login: run pos-admin secure as a superuser';
    END IF;
END
$$;

-- Store logins made before the mapping existed keep their store: a login
-- store_<code> that is a member of pos_store and names a store of the partner
-- master stands for that store unless head office mapped it otherwise.
INSERT INTO @SCHEMA@.매장계정 (로그인, 매장코드)
SELECT r.rolname, g.거래처코드
  FROM pg_roles r
  JOIN @SCHEMA@.공통거래처마스터 g ON g.거래처구분 = 'M' AND lower(g.거래처코드) = substr(r.rolname, 7)
 WHERE r.rolname LIKE 'store\_%' AND r.rolcanlogin AND pg_has_role(r.oid, 'pos_store', 'MEMBER')
   AND NOT EXISTS (SELECT 1 FROM @SCHEMA@.매장계정 m WHERE m.로그인 = r.rolname)
ON CONFLICT DO NOTHING;

-- Head office: every table, read and write.
GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA @SCHEMA@ TO pos_office;

-- Master data: read only for the stores.
GRANT SELECT ON 등록제한, 공통거래처마스터, 공통기초코드, 기초코드, 공통구분자, 영업작지마스터, 영업작지디테일,
    영업사이즈구분, 영업제품단가, 공통우편번호, 공지사항, 영업창고년계, 영업창고일계, 고객포인트 TO pos_store;

-- The store's own documents (row-level policies below keep them to the
-- store). UPDATE only on the columns a screen changes, and DELETE only where
-- a screen replaces rows: LOCK TABLE beyond what writes take needs UPDATE or
-- DELETE on the whole table, so that the settings every sign-on reads and
-- the shared transfer lines and customers cannot be locked by a store at all
-- (a transfer's sender removes its lines through pos_delete_transfer, a store
-- its customer through pos_delete_customer).
GRANT SELECT, INSERT ON 환경설정 TO pos_store;
GRANT UPDATE (설정값1, 설정명) ON 환경설정 TO pos_store;
GRANT SELECT, INSERT ON 공통고객정보 TO pos_store;
GRANT UPDATE (성명, 주민등록번호, 성별, 생년월일, 생일구분, 고객등급, 결혼일자, 배우자성명, 배우자생년월일,
              배우자생일구분, DM발송지, 자택전화번호, 이동전화번호, 고객직업코드, 직장명, 직장전화번호, 가입일자,
              사이즈코드, 자택우편번호, 자택주소1, 자택주소2, 직장우편번호, 직장주소1, 직장주소2, 이메일, 비고,
              입력사번, 입력일, 구매금액, 고객상태, 포인트, 탈퇴일자, 대도시도, 자택대도시도, 자택시구읍,
              직장대도시도, 직장시구읍) ON 공통고객정보 TO pos_store;
GRANT SELECT, INSERT, DELETE ON 할인정보, 영업출고지시, 영업재고실사일계, 영업타사일매출, 동업계코드 TO pos_store;
GRANT SELECT, INSERT ON 영업판매 TO pos_store;
GRANT SELECT ON 판매결재, 판매자료, 영업출고반품, 영업재고실사누계, 영업매장년계, 영업매장일계 TO pos_store;
GRANT SELECT ON 공지사항확인 TO pos_store;
GRANT UPDATE (확인일자) ON 공지사항확인 TO pos_store;
GRANT SELECT, INSERT ON 영업수평이동 TO pos_store;
GRANT UPDATE (인수증구분, 반입일자) ON 영업수평이동 TO pos_store;
GRANT SELECT, INSERT, DELETE ON 메세지자료 TO pos_store;
GRANT UPDATE (상태) ON 메세지자료 TO pos_store;
GRANT SELECT ON 영업매장년계수량, 영업매장일계수량, 공통고객연락처 TO pos_store, pos_office;

-- The server's functions a store or head office calls (directly, or through
-- a policy or a view, which call them as the caller).
GRANT EXECUTE ON FUNCTION @SCHEMA@.pos_current_store(), @SCHEMA@.pos_login_store(), @SCHEMA@.pos_is_office(),
    @SCHEMA@.pos_closing_date(), @SCHEMA@.pos_sales_closing_date(),
    @SCHEMA@.pos_return_slip_processed(varchar, varchar, varchar),
    @SCHEMA@.pos_count_confirmed(varchar, varchar, varchar),
    @SCHEMA@.pos_last_receipt_number(varchar, varchar),
    @SCHEMA@.pos_receipt_number_taken(varchar, varchar, varchar, varchar, varchar),
    @SCHEMA@.pos_transfer_price(varchar, varchar, varchar, varchar),
    @SCHEMA@.pos_last_customer_serial(varchar), @SCHEMA@.pos_lock_store(varchar, varchar),
    @SCHEMA@.pos_delete_transfer(varchar, varchar, varchar, varchar), @SCHEMA@.pos_delete_customer(varchar),
    @SCHEMA@.pos_log_contact_read(varchar)
    TO pos_store, pos_office;

-- Row-level security, forced so that not even the owner reads past it. The
-- owner's own policy lets the views and functions above, which run as
-- pos_owner, read what they are written to return. A store's earlier
-- policies are dropped first: those below are the whole of what it may do.
DO $$
DECLARE
    t text;
    p record;
BEGIN
    FOREACH t IN ARRAY ARRAY['환경설정', '할인정보', '영업판매', '판매결재', '판매자료', '영업출고지시',
                             '영업출고반품', '영업재고실사일계', '영업재고실사누계', '영업타사일매출',
                             '동업계코드', '공지사항확인', '영업수평이동', '메세지자료', '공통고객정보',
                             '영업매장년계', '영업매장일계', '영업제품단가', '고객포인트']
    LOOP
        EXECUTE format('ALTER TABLE %I.%I ENABLE ROW LEVEL SECURITY', '@SCHEMA_NAME@', t);
        EXECUTE format('ALTER TABLE %I.%I FORCE ROW LEVEL SECURITY', '@SCHEMA_NAME@', t);
        EXECUTE format('DROP POLICY IF EXISTS pos_owner_all ON %I.%I', '@SCHEMA_NAME@', t);
        EXECUTE format('CREATE POLICY pos_owner_all ON %I.%I TO pos_owner USING (true) WITH CHECK (true)',
                       '@SCHEMA_NAME@', t);
        EXECUTE format('DROP POLICY IF EXISTS pos_office_all ON %I.%I', '@SCHEMA_NAME@', t);
        EXECUTE format('CREATE POLICY pos_office_all ON %I.%I TO pos_office USING (true) WITH CHECK (true)',
                       '@SCHEMA_NAME@', t);
        FOR p IN SELECT policyname FROM pg_policies
                  WHERE schemaname = '@SCHEMA_NAME@' AND tablename = t AND policyname LIKE 'pos\_store\_%'
        LOOP
            EXECUTE format('DROP POLICY %I ON %I.%I', p.policyname, '@SCHEMA_NAME@', t);
        END LOOP;
    END LOOP;
    -- Read only the store's own rows: one comparison of the store's column
    -- with the login's store. The call is a stable one, so the planner takes it
    -- once per scan as an index key (or once per statement against the store a
    -- query names), and MIN and MAX still read one index entry. A check of new
    -- rows reads the store once per statement (a sub-select).
    FOREACH t IN ARRAY ARRAY['환경설정:매장코드', '할인정보:매장코드', '영업판매:매장코드', '판매결재:매장코드',
                             '판매자료:매장코드', '영업출고지시:매장코드', '영업출고반품:매장코드',
                             '영업재고실사일계:거래처코드', '영업재고실사누계:거래처코드',
                             '영업타사일매출:매장코드', '동업계코드:매장코드', '공지사항확인:매장코드',
                             '공통고객정보:주거래처매장', '영업매장년계:매장코드', '영업매장일계:매장코드',
                             '영업제품단가:매장코드']
    LOOP
        EXECUTE format('CREATE POLICY pos_store_read ON %I.%I FOR SELECT TO pos_store '
                       'USING (%I = @SCHEMA@.pos_current_store())',
                       '@SCHEMA_NAME@', split_part(t, ':', 1), split_part(t, ':', 2));
    END LOOP;
    -- Rows without a head-office state: the store writes and removes its own.
    FOREACH t IN ARRAY ARRAY['할인정보:매장코드', '동업계코드:매장코드']
    LOOP
        EXECUTE format('CREATE POLICY pos_store_insert ON %I.%I FOR INSERT TO pos_store '
                       'WITH CHECK (%I = (SELECT @SCHEMA@.pos_current_store()))',
                       '@SCHEMA_NAME@', split_part(t, ':', 1), split_part(t, ':', 2));
        EXECUTE format('CREATE POLICY pos_store_delete ON %I.%I FOR DELETE TO pos_store '
                       'USING (%I = @SCHEMA@.pos_current_store())',
                       '@SCHEMA_NAME@', split_part(t, ':', 1), split_part(t, ':', 2));
    END LOOP;
END
$$;

-- Customers: the store's own; they stay its own.
CREATE POLICY pos_store_insert ON 공통고객정보 FOR INSERT TO pos_store
    WITH CHECK (주거래처매장 = (SELECT @SCHEMA@.pos_current_store()));
CREATE POLICY pos_store_update ON 공통고객정보 FOR UPDATE TO pos_store
    USING (주거래처매장 = @SCHEMA@.pos_current_store())
    WITH CHECK (주거래처매장 = (SELECT @SCHEMA@.pos_current_store()));

-- Settings: the kinds the store's settings screen writes, and its password;
-- head office's own kinds (such as '11') are not the store's to write.
CREATE POLICY pos_store_insert ON 환경설정 FOR INSERT TO pos_store
    WITH CHECK (매장코드 = (SELECT @SCHEMA@.pos_current_store())
                AND 구분 IN ('01', '02', '03', '04', '05', '06', '07', '08', '09', '10'));
CREATE POLICY pos_store_update ON 환경설정 FOR UPDATE TO pos_store
    USING (매장코드 = @SCHEMA@.pos_current_store()
           AND 구분 IN ('01', '02', '03', '04', '05', '06', '07', '08', '09', '10', 'PS'))
    WITH CHECK (매장코드 = (SELECT @SCHEMA@.pos_current_store())
                AND 구분 IN ('01', '02', '03', '04', '05', '06', '07', '08', '09', '10', 'PS'));

-- Sales: inserted once, never changed by the store; no slip dated before the
-- closing date less head office's grace for slips a journal sends late, and
-- no line that already carries head office's voucher or shipment.
CREATE POLICY pos_store_insert ON 영업판매 FOR INSERT TO pos_store
    WITH CHECK (매장코드 = (SELECT @SCHEMA@.pos_current_store())
                AND 판매일자 >= (SELECT @SCHEMA@.pos_sales_closing_date())
                AND 전표일자 IS NULL AND 전표번호 IS NULL AND 출고일자 IS NULL AND 출고번호 IS NULL);

-- Peer brands' sales of a day: the store's own, on or after the closing date.
CREATE POLICY pos_store_insert ON 영업타사일매출 FOR INSERT TO pos_store
    WITH CHECK (매장코드 = (SELECT @SCHEMA@.pos_current_store())
                AND 판매일자 >= (SELECT @SCHEMA@.pos_closing_date()));
CREATE POLICY pos_store_delete ON 영업타사일매출 FOR DELETE TO pos_store
    USING (매장코드 = @SCHEMA@.pos_current_store()
           AND 판매일자 >= @SCHEMA@.pos_closing_date());

-- Returns: a store writes return requests (작업구분 '1') that head office has
-- not processed, shipped or taken in, dated on or after the closing date,
-- into slips head office has not processed; and removes only such lines.
-- Head office's own instructions (other 작업구분) are not the store's.
CREATE POLICY pos_store_insert ON 영업출고지시 FOR INSERT TO pos_store
    WITH CHECK (매장코드 = (SELECT @SCHEMA@.pos_current_store())
                AND 작업구분 = '1' AND COALESCE(지시구분, '0') = '0'
                AND 출고일자 IS NULL AND 출고수량 IS NULL
                AND 지시일자 >= (SELECT @SCHEMA@.pos_closing_date())
                AND NOT @SCHEMA@.pos_return_slip_processed(매장코드, 지시일자, 지시번호));
CREATE POLICY pos_store_delete ON 영업출고지시 FOR DELETE TO pos_store
    USING (매장코드 = @SCHEMA@.pos_current_store()
           AND 작업구분 = '1' AND COALESCE(지시구분, '0') = '0'
           AND 출고일자 IS NULL AND 출고수량 IS NULL
           AND 지시일자 >= @SCHEMA@.pos_closing_date()
           AND NOT @SCHEMA@.pos_return_slip_processed(매장코드, 지시일자, 지시번호));

-- Stock counts: the store's own unconfirmed counts, dated on or after the
-- closing date; a count head office confirmed takes no line and loses none.
CREATE POLICY pos_store_insert ON 영업재고실사일계 FOR INSERT TO pos_store
    WITH CHECK (거래처코드 = (SELECT @SCHEMA@.pos_current_store()) AND 거래처구분 = 'M'
                AND COALESCE(확정여부, '0') = '0'
                AND 실사일자 >= (SELECT @SCHEMA@.pos_closing_date())
                AND NOT @SCHEMA@.pos_count_confirmed(거래처코드, 실사일자, 실사번호));
CREATE POLICY pos_store_delete ON 영업재고실사일계 FOR DELETE TO pos_store
    USING (거래처코드 = @SCHEMA@.pos_current_store()
           AND COALESCE(확정여부, '0') = '0'
           AND 실사일자 >= @SCHEMA@.pos_closing_date()
           AND NOT @SCHEMA@.pos_count_confirmed(거래처코드, 실사일자, 실사번호));

-- Notices: the store marks its own as read.
CREATE POLICY pos_store_update ON 공지사항확인 FOR UPDATE TO pos_store
    USING (매장코드 = @SCHEMA@.pos_current_store())
    WITH CHECK (매장코드 = (SELECT @SCHEMA@.pos_current_store()));

-- Transfers: the sender and the receiver read the slip; the sender writes it
-- not yet received, to another store, dated on or after the closing date
-- (and removes it through pos_delete_transfer); the receiver changes only the
-- receipt columns (the column grant above) of the rows addressed to it, to
-- received with a date on or after the closing date, or back to not received
-- unless the receipt's date has closed.
CREATE POLICY pos_store_sent ON 영업수평이동 FOR SELECT TO pos_store
    USING (반출매장코드 = @SCHEMA@.pos_current_store());
CREATE POLICY pos_store_received ON 영업수평이동 FOR SELECT TO pos_store
    USING (반입매장코드 = @SCHEMA@.pos_current_store());
CREATE POLICY pos_store_send ON 영업수평이동 FOR INSERT TO pos_store
    WITH CHECK (반출매장코드 = (SELECT @SCHEMA@.pos_current_store())
                AND 반입매장코드 <> 반출매장코드
                AND COALESCE(인수증구분, '0') = '0' AND 반입일자 IS NULL
                AND 발생일자 >= (SELECT @SCHEMA@.pos_closing_date())
                AND EXISTS (SELECT 1 FROM @SCHEMA@.공통거래처마스터 g
                             WHERE g.거래처구분 = 'M' AND g.거래처코드 = 반입매장코드));
CREATE POLICY pos_store_receive ON 영업수평이동 FOR UPDATE TO pos_store
    USING (반입매장코드 = @SCHEMA@.pos_current_store()
           AND (반입일자 IS NULL OR 반입일자 >= @SCHEMA@.pos_closing_date()))
    WITH CHECK (반입매장코드 = (SELECT @SCHEMA@.pos_current_store())
                AND ((인수증구분 = '1' AND 반입일자 >= (SELECT @SCHEMA@.pos_closing_date()))
                     OR (COALESCE(인수증구분, '0') = '0' AND 반입일자 IS NULL)));

-- Messages: read what the store sent or received; the sender writes and
-- removes its own, written unread; a recipient only marks a message removed
-- from its inbox (the column grant on 상태 above).
CREATE POLICY pos_store_sent ON 메세지자료 FOR SELECT TO pos_store
    USING (매장코드 = @SCHEMA@.pos_current_store());
CREATE POLICY pos_store_received ON 메세지자료 FOR SELECT TO pos_store
    USING (전송매장 = @SCHEMA@.pos_current_store());
CREATE POLICY pos_store_send ON 메세지자료 FOR INSERT TO pos_store
    WITH CHECK (매장코드 = (SELECT @SCHEMA@.pos_current_store()) AND COALESCE(상태, '0') = '0');
CREATE POLICY pos_store_unsend ON 메세지자료 FOR DELETE TO pos_store
    USING (매장코드 = @SCHEMA@.pos_current_store());
CREATE POLICY pos_store_dismiss ON 메세지자료 FOR UPDATE TO pos_store
    USING (전송매장 = @SCHEMA@.pos_current_store())
    WITH CHECK (전송매장 = (SELECT @SCHEMA@.pos_current_store()));

-- Points: the store's own purchases, and every purchase of its own customers
-- (the points a sale may use).
CREATE POLICY pos_store_own ON 고객포인트 FOR SELECT TO pos_store
    USING (구매매장 = @SCHEMA@.pos_current_store());
CREATE POLICY pos_store_customer ON 고객포인트 FOR SELECT TO pos_store
    USING (EXISTS (SELECT 1 FROM @SCHEMA@.공통고객정보 c WHERE c.고객코드 = 고객번호));
