-- Counter client database. The same text runs on SQLite and PostgreSQL;
-- statements are separated by a semicolon at the end of a line.
-- Text is VARCHAR, numbers NUMERIC (four decimals unless stated), times TIMESTAMP.

-- Stores and their settings --------------------------------------------------

CREATE TABLE 환경설정 (
    매장코드 VARCHAR(10) NOT NULL,
    구분 VARCHAR(2) NOT NULL,
    설정값1 VARCHAR(200),
    설정명 VARCHAR(40),
    PRIMARY KEY (매장코드, 구분)
);

CREATE TABLE 등록제한 (
    기간 NUMERIC(5, 0)
);

CREATE TABLE 공통거래처마스터 (
    거래처구분 VARCHAR(1) NOT NULL,
    거래처코드 VARCHAR(10) NOT NULL,
    거래처명 VARCHAR(60),
    거래처약명 VARCHAR(30),
    진행구분 VARCHAR(1),
    단수구분 VARCHAR(1),
    부가세구분 VARCHAR(1),
    부가세처리 VARCHAR(1),
    브랜드 VARCHAR(2),
    PRIMARY KEY (거래처구분, 거래처코드)
);

-- Codes -----------------------------------------------------------------------

CREATE TABLE 공통기초코드 (
    구분 VARCHAR(2) NOT NULL,
    코드 VARCHAR(20) NOT NULL,
    삭제구분 VARCHAR(1),
    코드명 VARCHAR(200),
    비고 VARCHAR(200),
    입력사번 VARCHAR(20),
    입력일 TIMESTAMP,
    PRIMARY KEY (구분, 코드)
);

CREATE TABLE 기초코드 (
    구분 VARCHAR(2) NOT NULL,
    코드 VARCHAR(20) NOT NULL,
    코드명 VARCHAR(100),
    비고 VARCHAR(200),
    PRIMARY KEY (구분, 코드)
);

CREATE TABLE 공통구분자 (
    공통구분 NUMERIC(2, 0) NOT NULL PRIMARY KEY
);

-- Products and prices ---------------------------------------------------------

CREATE TABLE 영업작지마스터 (
    품번 VARCHAR(20) NOT NULL,
    차수 VARCHAR(4) NOT NULL,
    품번차수 VARCHAR(4),
    품번명 VARCHAR(60),
    사이즈구분 VARCHAR(4),
    현판매가 NUMERIC(18, 4),
    품목 VARCHAR(10),
    PRIMARY KEY (품번, 차수)
);

CREATE TABLE 영업작지디테일 (
    품번 VARCHAR(20) NOT NULL,
    차수 VARCHAR(4) NOT NULL,
    품번차수 VARCHAR(4),
    색상 VARCHAR(10) NOT NULL,
    품번색상 VARCHAR(10),
    사이즈 VARCHAR(10) NOT NULL,
    실제사이즈 VARCHAR(20),
    사이즈위치 VARCHAR(2),
    브랜드 VARCHAR(2),
    PRIMARY KEY (품번, 차수, 색상, 사이즈)
);
CREATE INDEX ix_detail_product ON 영업작지디테일 (품번, 색상, 사이즈);

CREATE TABLE 영업사이즈구분 (
    사이즈구분 VARCHAR(4) NOT NULL,
    사이즈위치 VARCHAR(2) NOT NULL,
    사이즈 VARCHAR(10),
    PRIMARY KEY (사이즈구분, 사이즈위치)
);

CREATE TABLE 영업제품단가 (
    매장코드 VARCHAR(10) NOT NULL,
    품번 VARCHAR(20) NOT NULL,
    색상 VARCHAR(10) NOT NULL,
    판매구분 VARCHAR(1) NOT NULL,
    가격적용시작일 VARCHAR(8) NOT NULL,
    가격적용종료일 VARCHAR(8),
    매장수수료율 NUMERIC(18, 4),
    중간수수료율 NUMERIC(18, 4),
    할인율 NUMERIC(18, 4),
    최초판매단가 NUMERIC(18, 4),
    현판매단가 NUMERIC(18, 4),
    균일품번 VARCHAR(20),
    균일색상 VARCHAR(10)
);
CREATE INDEX ix_price_lookup ON 영업제품단가 (매장코드, 품번, 색상, 가격적용시작일, 가격적용종료일);

CREATE TABLE 할인정보 (
    매장코드 VARCHAR(10) NOT NULL,
    시작일자 VARCHAR(8) NOT NULL,
    종료일자 VARCHAR(8),
    할인명 VARCHAR(60),
    할인율 NUMERIC(5, 0),
    수수료구분 VARCHAR(1),
    수수료율 NUMERIC(5, 0),
    PRIMARY KEY (매장코드, 시작일자)
);

-- Customers -------------------------------------------------------------------

-- 주민등록번호 holds the number encrypted: "enc1:" and Base64 (src/customers/ResidentCipher.h).
CREATE TABLE 공통고객정보 (
    고객코드 VARCHAR(10) NOT NULL PRIMARY KEY,
    성명 VARCHAR(20),
    주민등록번호 VARCHAR(100),
    주거래처매장 VARCHAR(10),
    성별 VARCHAR(1),
    생년월일 VARCHAR(8),
    생일구분 VARCHAR(1),
    고객등급 VARCHAR(1),
    결혼일자 VARCHAR(8),
    배우자성명 VARCHAR(20),
    배우자생년월일 VARCHAR(8),
    배우자생일구분 VARCHAR(1),
    DM발송지 VARCHAR(1),
    자택전화번호 VARCHAR(12),
    이동전화번호 VARCHAR(12),
    고객직업코드 VARCHAR(10),
    직장명 VARCHAR(20),
    직장전화번호 VARCHAR(12),
    가입일자 VARCHAR(8),
    사이즈코드 VARCHAR(4),
    자택우편번호 VARCHAR(6),
    자택주소1 VARCHAR(100),
    자택주소2 VARCHAR(50),
    직장우편번호 VARCHAR(6),
    직장주소1 VARCHAR(100),
    직장주소2 VARCHAR(50),
    이메일 VARCHAR(70),
    비고 VARCHAR(70),
    입력사번 VARCHAR(20),
    입력일 TIMESTAMP,
    구매금액 NUMERIC(18, 4),
    고객상태 VARCHAR(1),
    포인트 NUMERIC(12, 2) DEFAULT 0,
    탈퇴일자 VARCHAR(8),
    대도시도 VARCHAR(20),
    자택대도시도 VARCHAR(20),
    자택시구읍 VARCHAR(20),
    직장대도시도 VARCHAR(20),
    직장시구읍 VARCHAR(20)
);
CREATE INDEX ix_customer_store_name ON 공통고객정보 (주거래처매장, 성명);

CREATE TABLE 공통우편번호 (
    우편번호 VARCHAR(6) NOT NULL PRIMARY KEY,
    대도시도 VARCHAR(20),
    시구읍 VARCHAR(20),
    동면 VARCHAR(40),
    비고 VARCHAR(100)
);

CREATE TABLE 고객포인트 (
    고객번호 VARCHAR(10) NOT NULL,
    구매일자 VARCHAR(8) NOT NULL,
    구매구분 VARCHAR(1),
    포인트1 NUMERIC(18, 4),
    구매매장 VARCHAR(10),
    구매수량 NUMERIC(18, 4),
    구매금액 NUMERIC(18, 4),
    판매전표 VARCHAR(4),
    판매연번 VARCHAR(4)
);
CREATE INDEX ix_points_customer ON 고객포인트 (고객번호, 구매일자);

-- Documents registered at the counter -----------------------------------------

CREATE TABLE 영업판매 (
    판매일자 VARCHAR(8) NOT NULL,
    매장코드 VARCHAR(10) NOT NULL,
    판매번호 VARCHAR(4) NOT NULL,
    판매연번 VARCHAR(4) NOT NULL,
    작업구분 VARCHAR(1),
    입력구분 VARCHAR(1),
    판매구분 VARCHAR(1),
    판매유형 VARCHAR(1),
    배달구분 VARCHAR(1),
    배달유형 VARCHAR(1),
    재매입구분 VARCHAR(1),
    브랜드 VARCHAR(2),
    품번 VARCHAR(20),
    색상 VARCHAR(10),
    사이즈위치 VARCHAR(2),
    사이즈 VARCHAR(10),
    마춤사이즈 VARCHAR(4),
    인수증구분 VARCHAR(1),
    단수구분 VARCHAR(1),
    부가세구분 VARCHAR(1),
    부가세처리 VARCHAR(1),
    매장수수료율 NUMERIC(18, 4),
    중간수수료율 NUMERIC(18, 4),
    할인율 NUMERIC(18, 4),
    최초판매단가 NUMERIC(18, 4),
    현판매단가 NUMERIC(18, 4),
    판매수량 NUMERIC(18, 4),
    에누리 NUMERIC(18, 4),
    실판매단가 NUMERIC(18, 4),
    공급단가 NUMERIC(18, 4),
    공급금액 NUMERIC(18, 4),
    부가세 NUMERIC(18, 4),
    실판매금액 NUMERIC(18, 4),
    중간관리금액 NUMERIC(18, 4),
    납기예정일 VARCHAR(8),
    고객코드 VARCHAR(10),
    전표일자 VARCHAR(8),
    전표번호 VARCHAR(4),
    전표연번 VARCHAR(4),
    출고일자 VARCHAR(8),
    출고번호 VARCHAR(4),
    출고연번 VARCHAR(4),
    처리일자 VARCHAR(8),
    입력사번 VARCHAR(20),
    입력일 TIMESTAMP,
    할인구분 VARCHAR(1),
    적립포인트 NUMERIC(10, 2) DEFAULT 0,
    적립금액 NUMERIC(12, 0) DEFAULT 0,
    사용포인트 NUMERIC(10, 2) DEFAULT 0,
    사용금액 NUMERIC(12, 0) DEFAULT 0,
    포인트적용코드 VARCHAR(8),
    전표키 VARCHAR(36),
    PRIMARY KEY (판매일자, 매장코드, 판매번호, 판매연번)
);
CREATE INDEX ix_sales_store_date ON 영업판매 (매장코드, 판매일자, 판매번호);
CREATE INDEX ix_sales_customer ON 영업판매 (고객코드);
-- The slip's key, made on the counter and the same on every line: a slip sent
-- twice (after a connection lost during its commit) is refused on its first
-- line. Rows of writers without a key keep NULL, which the index allows again
-- and again.
CREATE UNIQUE INDEX ux_sales_slip_key ON 영업판매 (전표키, 판매연번);

CREATE TABLE 영업출고지시 (
    지시일자 VARCHAR(8) NOT NULL,
    매장코드 VARCHAR(10) NOT NULL,
    지시번호 VARCHAR(4) NOT NULL,
    지시연번 VARCHAR(4) NOT NULL,
    작업구분 VARCHAR(1),
    지시구분 VARCHAR(1),
    출고구분 VARCHAR(1),
    판매구분 VARCHAR(1),
    이동구분 VARCHAR(1),
    창고코드 VARCHAR(10),
    브랜드 VARCHAR(2),
    품번 VARCHAR(20),
    색상 VARCHAR(10),
    사이즈위치 VARCHAR(2),
    사이즈 VARCHAR(10),
    지시수량 NUMERIC(18, 4),
    출고수량 NUMERIC(18, 4),
    출고일자 VARCHAR(8),
    입력사번 VARCHAR(20),
    입력일 TIMESTAMP,
    PRIMARY KEY (매장코드, 지시일자, 지시번호, 지시연번)
);

CREATE TABLE 영업수평이동 (
    발생일자 VARCHAR(8) NOT NULL,
    반출매장코드 VARCHAR(10) NOT NULL,
    반입매장코드 VARCHAR(10) NOT NULL,
    반출번호 VARCHAR(4) NOT NULL,
    반출연번 VARCHAR(4) NOT NULL,
    반입번호 VARCHAR(4) NOT NULL,
    반입연번 VARCHAR(4) NOT NULL,
    브랜드 VARCHAR(2),
    품번 VARCHAR(20),
    색상 VARCHAR(10),
    사이즈위치 VARCHAR(2),
    사이즈 VARCHAR(10),
    판매구분 VARCHAR(1),
    이동수량 NUMERIC(18, 4),
    최초판매단가 NUMERIC(18, 4),
    반출단수구분 VARCHAR(1),
    반출부가세구분 VARCHAR(1),
    반출부가세처리 VARCHAR(1),
    반출매장수수료율 NUMERIC(18, 4),
    반출현판매단가 NUMERIC(18, 4),
    반출공급단가 NUMERIC(18, 4),
    반출공급금액 NUMERIC(18, 4),
    반출부가세 NUMERIC(18, 4),
    반입단수구분 VARCHAR(1),
    반입부가세구분 VARCHAR(1),
    반입부가세처리 VARCHAR(1),
    반입매장수수료율 NUMERIC(18, 4),
    반입현판매단가 NUMERIC(18, 4),
    반입공급단가 NUMERIC(18, 4),
    반입공급금액 NUMERIC(18, 4),
    반입부가세 NUMERIC(18, 4),
    인수증구분 VARCHAR(1),
    반입일자 VARCHAR(8),
    처리일자 VARCHAR(8),
    창고코드 VARCHAR(10),
    입력사번 VARCHAR(20),
    PRIMARY KEY (발생일자, 반출매장코드, 반출번호, 반출연번)
);
CREATE UNIQUE INDEX ux_transfer_receiving ON 영업수평이동 (발생일자, 반입매장코드, 반입번호, 반입연번);

CREATE TABLE 영업재고실사일계 (
    실사일자 VARCHAR(8) NOT NULL,
    거래처구분 VARCHAR(1) NOT NULL,
    거래처코드 VARCHAR(10) NOT NULL,
    브랜드 VARCHAR(2),
    실사번호 VARCHAR(4) NOT NULL,
    실사순번 VARCHAR(6) NOT NULL,
    판매구분 VARCHAR(1),
    확정여부 VARCHAR(1),
    단수구분 VARCHAR(1),
    부가세구분 VARCHAR(1),
    부가세처리 VARCHAR(1),
    품번 VARCHAR(20),
    색상 VARCHAR(10),
    사이즈위치 VARCHAR(2),
    사이즈 VARCHAR(10),
    실사수량 NUMERIC(18, 4),
    실사판매금액 NUMERIC(18, 4),
    판매단가 NUMERIC(18, 4),
    수수료율 NUMERIC(18, 4),
    공급단가 NUMERIC(18, 4),
    실사공급금액 NUMERIC(18, 4),
    실사부가세금액 NUMERIC(18, 4),
    입력사번 VARCHAR(20),
    입력일 TIMESTAMP,
    PRIMARY KEY (거래처코드, 거래처구분, 실사일자, 실사번호, 실사순번)
);

CREATE TABLE 영업타사일매출 (
    판매일자 VARCHAR(8) NOT NULL,
    매장코드 VARCHAR(10) NOT NULL,
    동업계브랜드 VARCHAR(10) NOT NULL,
    판매구분 VARCHAR(1) NOT NULL,
    매출금액 NUMERIC(18, 4),
    입력사번 VARCHAR(20),
    입력일 TIMESTAMP,
    PRIMARY KEY (판매일자, 매장코드, 동업계브랜드, 판매구분)
);

CREATE TABLE 동업계코드 (
    매장코드 VARCHAR(10) NOT NULL,
    동업계코드 VARCHAR(10) NOT NULL,
    동업계명 VARCHAR(60),
    PRIMARY KEY (매장코드, 동업계코드)
);

CREATE TABLE 메세지자료 (
    매장코드 VARCHAR(10) NOT NULL,
    전송구분 VARCHAR(1) NOT NULL,
    전송일자 VARCHAR(8) NOT NULL,
    전송매장 VARCHAR(10) NOT NULL,
    순번 NUMERIC(6, 0) NOT NULL,
    전송내용 VARCHAR(40),
    상태 VARCHAR(1),
    PRIMARY KEY (매장코드, 전송구분, 전송일자, 전송매장, 순번)
);

CREATE TABLE 공지사항 (
    공지번호 VARCHAR(10) NOT NULL PRIMARY KEY,
    제목 VARCHAR(100),
    시작일 VARCHAR(8),
    종료일 VARCHAR(8),
    내용 VARCHAR(4000)
);

CREATE TABLE 공지사항확인 (
    공지번호 VARCHAR(10) NOT NULL,
    매장코드 VARCHAR(10) NOT NULL,
    확인일자 VARCHAR(8),
    PRIMARY KEY (공지번호, 매장코드)
);
CREATE INDEX ix_notice_store ON 공지사항확인 (매장코드, 확인일자);

-- Head-office documents and totals (read by the counter) ------------------------

CREATE TABLE 영업출고반품 (
    출고일자 VARCHAR(8) NOT NULL,
    매장코드 VARCHAR(10) NOT NULL,
    출고번호 VARCHAR(4) NOT NULL,
    출고연번 VARCHAR(4) NOT NULL,
    작업구분 VARCHAR(1),
    재매입구분 VARCHAR(1),
    품번 VARCHAR(20),
    색상 VARCHAR(10),
    사이즈위치 VARCHAR(2),
    사이즈 VARCHAR(10),
    출고수량 NUMERIC(18, 4),
    현판매단가 NUMERIC(18, 4),
    매장수수료율 NUMERIC(18, 4),
    공급단가 NUMERIC(18, 4),
    공급금액 NUMERIC(18, 4)
);
CREATE INDEX ix_shipment_store_date ON 영업출고반품 (매장코드, 출고일자, 출고번호);

CREATE TABLE 영업재고실사누계 (
    실사일자 VARCHAR(8) NOT NULL,
    거래처구분 VARCHAR(1) NOT NULL,
    거래처코드 VARCHAR(10) NOT NULL,
    품번 VARCHAR(20),
    색상 VARCHAR(10),
    사이즈위치 VARCHAR(2),
    조정수량 NUMERIC(18, 4),
    확정여부 VARCHAR(1)
);
CREATE INDEX ix_count_total_store ON 영업재고실사누계 (거래처코드, 실사일자);

CREATE TABLE 판매결재 (
    매장코드 VARCHAR(10) NOT NULL,
    판매일자 VARCHAR(8) NOT NULL,
    판매전표 VARCHAR(4) NOT NULL,
    결재구분 VARCHAR(1) NOT NULL,
    결재금액 NUMERIC(18, 4)
);
CREATE INDEX ix_payment_store_date ON 판매결재 (매장코드, 판매일자);

CREATE TABLE 판매자료 (
    매장코드 VARCHAR(10) NOT NULL,
    판매일자 VARCHAR(8) NOT NULL,
    판매전표 VARCHAR(4),
    고객번호 VARCHAR(10),
    품번 VARCHAR(20),
    색상 VARCHAR(10),
    사이즈 VARCHAR(10),
    판매수량 NUMERIC(18, 4),
    판매금액 NUMERIC(18, 4),
    판매연번 VARCHAR(4)
);
CREATE INDEX ix_salesrecord_customer ON 판매자료 (고객번호, 판매일자);

CREATE TABLE 영업매장년계 (
    매장코드 VARCHAR(10) NOT NULL,
    발생년 VARCHAR(4) NOT NULL,
    누계구분 VARCHAR(1) NOT NULL,
    판매구분 VARCHAR(1) NOT NULL,
    품번 VARCHAR(20) NOT NULL,
    색상 VARCHAR(10) NOT NULL,
    사이즈 VARCHAR(10) NOT NULL,
    사이즈위치 VARCHAR(2),
    수량 NUMERIC(18, 4),
    판매금액 NUMERIC(18, 4)
);

CREATE TABLE 영업매장일계 (
    매장코드 VARCHAR(10) NOT NULL,
    발생일자 VARCHAR(8) NOT NULL,
    누계구분 VARCHAR(1) NOT NULL,
    판매구분 VARCHAR(1) NOT NULL,
    품번 VARCHAR(20) NOT NULL,
    색상 VARCHAR(10) NOT NULL,
    사이즈 VARCHAR(10) NOT NULL,
    사이즈위치 VARCHAR(2),
    수량 NUMERIC(18, 4),
    판매금액 NUMERIC(18, 4),
    공급금액 NUMERIC(18, 4),
    부가세금액 NUMERIC(18, 4)
);

CREATE TABLE 영업창고년계 (
    거래처구분 VARCHAR(1) NOT NULL,
    거래처코드 VARCHAR(10) NOT NULL,
    발생년 VARCHAR(4) NOT NULL,
    누계구분 VARCHAR(1) NOT NULL,
    판매구분 VARCHAR(1) NOT NULL,
    품번 VARCHAR(20) NOT NULL,
    색상 VARCHAR(10) NOT NULL,
    사이즈 VARCHAR(10) NOT NULL,
    사이즈위치 VARCHAR(2),
    수량 NUMERIC(18, 4)
);
CREATE INDEX ix_warehouse_year ON 영업창고년계 (거래처코드, 발생년, 품번);

CREATE TABLE 영업창고일계 (
    거래처구분 VARCHAR(1) NOT NULL,
    거래처코드 VARCHAR(10) NOT NULL,
    발생일자 VARCHAR(8) NOT NULL,
    누계구분 VARCHAR(1) NOT NULL,
    판매구분 VARCHAR(1) NOT NULL,
    품번 VARCHAR(20) NOT NULL,
    색상 VARCHAR(10) NOT NULL,
    사이즈 VARCHAR(10) NOT NULL,
    사이즈위치 VARCHAR(2),
    수량 NUMERIC(18, 4)
);
CREATE INDEX ix_warehouse_day ON 영업창고일계 (거래처코드, 발생일자, 품번);

-- Head office's settings of the server itself (not of a store): how long a
-- counter's journal may still send a slip after its day closed, how long a
-- store's statement may run or block another's, the point rate of purchases.
-- One row per setting; a missing row means the default the reader names.
CREATE TABLE 본사설정 (
    구분 VARCHAR(20) NOT NULL PRIMARY KEY,
    설정값 VARCHAR(200),
    설명 VARCHAR(100)
);

-- Who was shown, changed or deleted which customer's personal data, when and
-- where: one row per customer, or per customer list (report id and how many
-- customers). 기록키 is made where the access happened, so that a row a
-- counter's journal sends twice is stored once.
CREATE TABLE 고객접근기록 (
    기록키 VARCHAR(36),
    접근일시 TIMESTAMP NOT NULL,
    매장코드 VARCHAR(10),
    접속계정 VARCHAR(63),
    사번 VARCHAR(20),
    단말기 VARCHAR(64),
    고객코드 VARCHAR(10),
    보고서 VARCHAR(10),
    고객수 NUMERIC(9, 0),
    행위 VARCHAR(20)
);
CREATE UNIQUE INDEX ux_customer_access_key ON 고객접근기록 (기록키);
CREATE INDEX ix_customer_access_time ON 고객접근기록 (접근일시);
CREATE INDEX ix_customer_access_customer ON 고객접근기록 (고객코드, 접근일시);

-- Each answer of a customer to a marketing channel ('1' 우편 DM, '2' SMS,
-- '3' e-mail): agreed ('1') or refused or withdrawn ('0'), on which day and
-- when, at which store, by which operator, and how ('1' at the counter, '2' on
-- a signed form). Rows are only added: the latest row of a customer and
-- channel is the answer in force, the earlier ones its history.
CREATE TABLE 고객동의 (
    고객코드 VARCHAR(10) NOT NULL,
    채널 VARCHAR(1) NOT NULL,
    동의여부 VARCHAR(1) NOT NULL,
    응답일자 VARCHAR(8) NOT NULL,
    응답일시 TIMESTAMP NOT NULL,
    매장코드 VARCHAR(10),
    입력사번 VARCHAR(20),
    방법 VARCHAR(1)
);
CREATE INDEX ix_customer_consent ON 고객동의 (고객코드, 채널, 응답일시);

-- The stock status and its drill-downs look variants up by style (a prefix) across all holders,
-- and one store's documents by style and colour.
CREATE INDEX ix_store_year_style ON 영업매장년계 (발생년, 품번);
CREATE INDEX ix_store_day_style ON 영업매장일계 (품번, 발생일자);
CREATE INDEX ix_warehouse_year_style ON 영업창고년계 (발생년, 품번);
CREATE INDEX ix_warehouse_day_style ON 영업창고일계 (품번, 발생일자);
CREATE INDEX ix_sales_store_style ON 영업판매 (매장코드, 품번, 색상);
CREATE INDEX ix_shipment_store_style ON 영업출고반품 (매장코드, 품번, 색상);
CREATE INDEX ix_transfer_in_style ON 영업수평이동 (반입매장코드, 품번, 색상);
CREATE INDEX ix_transfer_out_style ON 영업수평이동 (반출매장코드, 품번, 색상);

-- What a store may read of other stores: stock quantities without amounts, and
-- customers' names and telephone numbers without resident numbers or birth
-- dates. On PostgreSQL the customer view is replaced by one that keeps a
-- store's login to its own customers and those who bought in it.
CREATE VIEW 영업매장년계수량 AS
    SELECT 매장코드, 발생년, 누계구분, 판매구분, 품번, 색상, 사이즈, 사이즈위치, 수량 FROM 영업매장년계;
CREATE VIEW 영업매장일계수량 AS
    SELECT 매장코드, 발생일자, 누계구분, 판매구분, 품번, 색상, 사이즈, 사이즈위치, 수량 FROM 영업매장일계;
CREATE VIEW 공통고객연락처 AS
    SELECT 고객코드, 성명, 자택전화번호, 이동전화번호, 직장전화번호, 주거래처매장 FROM 공통고객정보;

-- The books the database keeps with every document (pos-admin books enable):
-- one row per key in the store totals, so that every writer adds to the same
-- row; the chain's running stock per product (quantity only, the signed sum of
-- every store's 'ZZZZ' rows), so that the other stores' stock is the chain's
-- minus the store's own, kept in parts by the last character of the store
-- code (분할), so that stores selling one product at once seldom meet on one
-- row; each sale line's record and purchase points, tied to the line by
-- 판매전표 and 판매연번 (NULL on rows from anywhere else).
CREATE UNIQUE INDEX ux_store_year_key ON 영업매장년계 (매장코드, 발생년, 품번, 색상, 사이즈, 누계구분, 판매구분);
CREATE UNIQUE INDEX ux_store_day_key ON 영업매장일계 (매장코드, 발생일자, 품번, 색상, 사이즈, 누계구분, 판매구분);
CREATE INDEX ix_store_day_date ON 영업매장일계 (발생일자, 품번);
CREATE TABLE 영업전매장누계 (
    품번 VARCHAR(20) NOT NULL,
    색상 VARCHAR(10) NOT NULL,
    사이즈 VARCHAR(10) NOT NULL,
    판매구분 VARCHAR(1) NOT NULL,
    분할 VARCHAR(1) NOT NULL,
    사이즈위치 VARCHAR(2),
    수량 NUMERIC(18, 4),
    PRIMARY KEY (품번, 색상, 사이즈, 판매구분, 분할)
);
CREATE UNIQUE INDEX ux_salesrecord_line ON 판매자료 (매장코드, 판매일자, 판매전표, 판매연번);
CREATE INDEX ix_points_sale ON 고객포인트 (구매매장, 구매일자, 판매전표, 판매연번);
