-- PostgreSQL only: customers' personal data. Run by pos-admin secure right
-- after pg_secure.sql, as the database owner or a superuser; every statement
-- can run again. @SCHEMA@ is the schema of the tables. Statements end with a
-- line that ends in a semicolon outside a $$ body.
--
-- Written as if every store login were an attacker's: a store adds access-log
-- rows only in its own name and under its own login, reads none, and changes
-- or deletes none; it adds and reads the consent answers of its own
-- customers only and never changes one.

-- The access log. Head office reads it and removes rows past the retention
-- period (the trigger below), and never changes a row.
REVOKE ALL ON @SCHEMA@.고객접근기록 FROM PUBLIC, pos_store;
GRANT INSERT ON @SCHEMA@.고객접근기록 TO pos_store;
REVOKE UPDATE ON @SCHEMA@.고객접근기록 FROM pos_office;
ALTER TABLE @SCHEMA@.고객접근기록 ENABLE ROW LEVEL SECURITY;
ALTER TABLE @SCHEMA@.고객접근기록 FORCE ROW LEVEL SECURITY;
DROP POLICY IF EXISTS pos_owner_all ON @SCHEMA@.고객접근기록;
CREATE POLICY pos_owner_all ON @SCHEMA@.고객접근기록 TO pos_owner USING (true) WITH CHECK (true);
DROP POLICY IF EXISTS pos_office_all ON @SCHEMA@.고객접근기록;
CREATE POLICY pos_office_all ON @SCHEMA@.고객접근기록 TO pos_office USING (true) WITH CHECK (true);
DROP POLICY IF EXISTS pos_store_log ON @SCHEMA@.고객접근기록;
CREATE POLICY pos_store_log ON @SCHEMA@.고객접근기록 FOR INSERT TO pos_store
    WITH CHECK (매장코드 = (SELECT @SCHEMA@.pos_current_store()) AND 접속계정 = session_user::text);

-- No login changes a row of the log, and none removes a row younger than a
-- year, whatever its grants say (head office's own login included).
CREATE OR REPLACE FUNCTION @SCHEMA@.pos_access_log_guard() RETURNS trigger
    LANGUAGE plpgsql
    SET search_path = pg_catalog, pg_temp
    AS $$
    BEGIN
        IF TG_OP = 'UPDATE' THEN
            RAISE EXCEPTION 'rows of the customer access log are never changed' USING ERRCODE = '42501';
        END IF;
        IF OLD.접근일시 >= LOCALTIMESTAMP - INTERVAL '365 days' THEN
            RAISE EXCEPTION 'rows of the customer access log are kept for a year' USING ERRCODE = '42501';
        END IF;
        RETURN OLD;
    END
    $$;
ALTER FUNCTION @SCHEMA@.pos_access_log_guard() OWNER TO pos_owner;
REVOKE ALL ON FUNCTION @SCHEMA@.pos_access_log_guard() FROM PUBLIC;
DROP TRIGGER IF EXISTS pos_access_log_guard ON @SCHEMA@.고객접근기록;
CREATE TRIGGER pos_access_log_guard BEFORE UPDATE OR DELETE ON @SCHEMA@.고객접근기록
    FOR EACH ROW EXECUTE FUNCTION @SCHEMA@.pos_access_log_guard();

-- Consent answers: rows are only added. A store reads and adds the answers of
-- the customers whose main store it is, in its own name.
REVOKE ALL ON @SCHEMA@.고객동의 FROM PUBLIC, pos_store;
GRANT SELECT, INSERT ON @SCHEMA@.고객동의 TO pos_store;
ALTER TABLE @SCHEMA@.고객동의 ENABLE ROW LEVEL SECURITY;
ALTER TABLE @SCHEMA@.고객동의 FORCE ROW LEVEL SECURITY;
DROP POLICY IF EXISTS pos_owner_all ON @SCHEMA@.고객동의;
CREATE POLICY pos_owner_all ON @SCHEMA@.고객동의 TO pos_owner USING (true) WITH CHECK (true);
DROP POLICY IF EXISTS pos_office_all ON @SCHEMA@.고객동의;
CREATE POLICY pos_office_all ON @SCHEMA@.고객동의 TO pos_office USING (true) WITH CHECK (true);
DROP POLICY IF EXISTS pos_store_read ON @SCHEMA@.고객동의;
CREATE POLICY pos_store_read ON @SCHEMA@.고객동의 FOR SELECT TO pos_store
    USING (EXISTS (SELECT 1 FROM @SCHEMA@.공통고객정보 c
                    WHERE c.고객코드 = 고객동의.고객코드
                      AND c.주거래처매장 = (SELECT @SCHEMA@.pos_current_store())));
DROP POLICY IF EXISTS pos_store_add ON @SCHEMA@.고객동의;
CREATE POLICY pos_store_add ON @SCHEMA@.고객동의 FOR INSERT TO pos_store
    WITH CHECK (매장코드 = (SELECT @SCHEMA@.pos_current_store())
                AND EXISTS (SELECT 1 FROM @SCHEMA@.공통고객정보 c
                             WHERE c.고객코드 = 고객동의.고객코드
                               AND c.주거래처매장 = (SELECT @SCHEMA@.pos_current_store())));
