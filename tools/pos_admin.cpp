// pos-admin: creates the schema, the demo and synthetic data, and runs
// reports headless. Every failure is one line on standard error and a
// non-zero exit.
#include "AdminCommands.h"
#include "Generator.h"

#include "db/Books.h"
#include "db/DemoData.h"
#include "db/Schema.h"
#include "db/Session.h"
#include "db/Settings.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <functional>
#include <map>
#include <unistd.h>

using namespace pos::db;

// These handlers are declared by hand, so each signature must match its definition or the link
// fails. Those taking an AdminContext go into the table in main and run with a connected session.
// Those taking args and two streams are called before any connection is opened.
int RunReportCommand(AdminContext& ctx);                                            // AdminReport.cpp
int RunUpgradeCommand(AdminContext& ctx);                                           // AdminSecurity.cpp
int RunSecureCommand(AdminContext& ctx);                                            // AdminSecurity.cpp
int RunStoreLoginCommand(AdminContext& ctx);                                        // AdminSecurity.cpp
int RunGuardCommand(AdminContext& ctx);                                             // AdminGuard.cpp
int RunBooksCommand(AdminContext& ctx);                                             // AdminBooks.cpp
int RunJournalCommand(const QStringList& args, QTextStream& out, QTextStream& err); // AdminJournal.cpp
namespace pos::update {                                                             // AdminRelease.cpp
int RunKeygenCommand(const QStringList& args, QTextStream& out, QTextStream& err);
int RunReleaseCommand(const QStringList& args, QTextStream& out, QTextStream& err);
} // namespace pos::update
namespace pos::customers { // AdminResident.cpp
int RunResidentKeyCommand(const QStringList& args, QTextStream& out, QTextStream& err);
int RunEncryptResidentsCommand(AdminContext& ctx);
int RunPurgeResidentsCommand(AdminContext& ctx); // AdminPurgeResidents.cpp
int RunPurgeWithdrawnCommand(AdminContext& ctx); // AdminPurgeWithdrawn.cpp
} // namespace pos::customers
int RunAccessLogCommand(AdminContext& ctx); // AdminAccessLog.cpp

// Accepts both "--store A01" and "--store=A01". The two-word form is looked for first and wins
// wherever it stands; its next word is taken as it is. With neither form present the caller gets
// `fallback`, and most callers here test the result for emptiness.
QString optionValue(const QStringList& args, const QString& name, const QString& fallback)
{
    const int i = args.indexOf(name);
    // A name that is the last word has no value after it, so the bound check lets the search go on
    // to the "=" form instead of reading past the end.
    if (i >= 0 && i + 1 < args.size())
        return args[i + 1];
    // The "=" is part of the match, so "--db" does not pick up a longer option that merely begins
    // the same way. For "--store=A01" the name has 7 characters, and mid(8) gives "A01".
    for (const QString& a : args)
        if (a.startsWith(name + QLatin1Char('=')))
            return a.mid(name.size() + 1);
    return fallback;
}

// Matches the whole word only: "--force" counts, "--force=1" does not.
bool hasFlag(const QStringList& args, const QString& name)
{
    return args.contains(name);
}

// Prints the failure itself, so the caller only has to return its exit code. simplified() folds
// line breaks in the driver's message into spaces, which keeps the error on one line.
bool connectOrSay(Session& session, const DbConfig& db, QTextStream& err)
{
    if (session.connect(db))
        return true;
    err << "데이터베이스에 연결할 수 없습니다 (" << db.displayUrl()
        << "): " << session.lastError().simplified() << Qt::endl;
    return false;
}

namespace {

// The text is kept apart from the command table in main: a new command has to be added in both,
// and its name in the unknown-command message if it should be listed there.
const char* kUsage =
    "사용법: pos-admin <init|demo|generate|report|upgrade|secure|store-login|guard|books> --db URL [옵션]\n"
    "  init      --db URL [--force]        스키마를 만듭니다 (장부를 켠 채로)\n"
    "  upgrade   --db URL                  예전 데이터베이스에 없는 테이블, 열, 함수를 더합니다\n"
    "  secure    --db URL                  PostgreSQL: 역할, 권한, 행 단위 보안을 설정합니다\n"
    "  store-login --db URL --store CODE --password-file FILE [--connections N]\n"
    "                                      PostgreSQL: 매장 계정 store_<code> 를 만들거나 비밀번호를 "
    "바꿉니다\n"
    "                                      (동시 접속 N 개까지, 기본 8)\n"
    "  guard     --db URL [--interval S] [--once]\n"
    "                                      PostgreSQL: 오래 실행되는 매장 문장을 취소하고 다른 세션을\n"
    "                                      막는 매장 세션을 끝내는 감시를 계속 실행합니다\n"
    "  demo      --db URL [--force]        스키마와 시연 자료를 만듭니다 (장부를 켠 채로)\n"
    "  books     enable --db URL [--from yyyymmdd] | check --db URL [--store CODE] [--from yyyymmdd]\n"
    "            | disable --db URL        서버가 문서마다 합계, 판매자료, 고객포인트를 씁니다\n"
    "  generate  --db URL [--stores N] [--styles N] [--days N] [--seed N] [--end yyyymmdd] [--force]\n"
    "                                      벤치마크용 대량 자료를 만듭니다\n"
    "  report    ID --db URL --store CODE --date yyyymmdd --out FILE(.csv|.xlsx|.pdf)\n"
    "                                      보고서를 화면 없이 만들어 파일로 씁니다\n"
    "  keygen    --out PREFIX              배포 서명 키 PREFIX.key, PREFIX.pub 를 만듭니다\n"
    "  release   --key PREFIX.key --program NAME --serial N --out DIR FILE...\n"
    "                                      서명한 배포본 NAME.CAB, NAME.UPI, NAME.SIG 를 DIR 에 씁니다\n"
    "                                      N: 배포본 일련번호 (양의 정수, 배포할 때마다 올림; 매장은\n"
    "                                      설치한 번호보다 큰 번호만 설치합니다)\n"
    "  resident-key --out FILE             주민등록번호 암호화 키를 만듭니다 (모드 0600)\n"
    "  encrypt-residents --db URL --key-file FILE\n"
    "                                      평문 주민등록번호를 모두 암호화합니다\n"
    "  journal   --file FILE [--send --db URL]\n"
    "                                      계산대 판매 저널의 전표를 보이고, --send 로 미전송 전표를 "
    "보냅니다\n"
    "  access-log --db URL --from yyyymmdd --to yyyymmdd [--store CODE] [--customer CODE]\n"
    "                                      고객 개인정보 접근 기록을 보입니다 (본사)\n"
    "  access-log --db URL --purge-before yyyymmdd\n"
    "                                      보존 기간이 지난 접근 기록을 지웁니다 (본사)\n"
    "  purge-residents --db URL [--dry-run]\n"
    "                                      저장된 주민등록번호를 모두 지웁니다 (본사)\n"
    "  purge-withdrawn --db URL [--after-days N] [--dry-run]\n"
    "                                      탈퇴 후 N일이 지난 고객의 개인정보를 지웁니다 (본사)\n";

// Fails on empty text, on anything that is not a number, on 0 and negatives, and on values beyond
// int, such as "3000000000". `*out` is written only on success, so a default already stored there
// survives a refusal.
bool positiveInt(const QString& text, int* out)
{
    bool ok = false;
    const int v = text.toInt(&ok);
    if (!ok || v <= 0)
        return false;
    *out = v;
    return true;
}

// Creates the schema (dropping an existing one with --force) and runs `fill`
// in the same transaction, so a failure leaves the database as it was.
int createSchema(AdminContext& ctx, const std::function<bool(QString*)>& fill)
{
    const bool force = hasFlag(ctx.args, QStringLiteral("--force"));
    // The result is used twice: to refuse without --force, and below to tell ApplySchemaStatements
    // that there is an old schema to deal with. Past the check it can be true only when --force
    // was given.
    const bool exists = SchemaExists(ctx.session);
    if (exists && !force) {
        ctx.err << "이미 스키마가 있는 데이터베이스입니다. 다시 만들려면 --force 를 붙이세요." << Qt::endl;
        return 1;
    }
    QString error;
    if (!ctx.session.begin()) {
        ctx.err << "트랜잭션을 시작할 수 없습니다: " << ctx.session.lastError().simplified() << Qt::endl;
        return 1;
    }
    // The order matters: `fill` needs the new tables, and the short circuit keeps it from running
    // when the schema statements failed. An empty `fill` counts as success, which is how a caller
    // asks for the schema alone. Both steps report through `error`.
    if (!ApplySchemaStatements(ctx.session, exists, &error) || (fill && !fill(&error))) {
        ctx.session.rollback();
        ctx.err << "실패했습니다: " << error.simplified() << Qt::endl;
        return 1;
    }
    // A failed commit does not fill `error`, so the message comes from the session here.
    if (!ctx.session.commit()) {
        ctx.err << "저장하지 못했습니다: " << ctx.session.lastError().simplified() << Qt::endl;
        return 1;
    }
    return 0;
}

// The books are switched on through `fill`, inside the schema's transaction, so a failure there
// also undoes the tables.
int cmdInit(AdminContext& ctx)
{
    // A new database keeps its books from its first document on.
    const int rc = createSchema(ctx, [&](QString* e) { return EnableBooksStatements(ctx.session, {}, {}, e); });
    if (rc == 0)
        ctx.out << "스키마를 만들었습니다: " << SchemaTables().size() << "개 테이블 (장부 켜짐)" << Qt::endl;
    return rc;
}

// The date is settled before createSchema is called, so a mistyped --today ends with exit code 2
// while an existing database is still untouched, even with --force.
int cmdDemo(AdminContext& ctx)
{
    QDate today = QDate::currentDate();
    const QString date = optionValue(ctx.args, QStringLiteral("--today"));
    if (!date.isEmpty()) {
        // The parse checks the calendar as well as the format: "20240230" has eight digits but
        // gives an invalid date.
        today = QDate::fromString(date, QStringLiteral("yyyyMMdd"));
        if (!today.isValid()) {
            ctx.err << "날짜가 올바르지 않습니다: " << date << Qt::endl;
            return 2;
        }
    }
    const int rc = createSchema(ctx, [&](QString* e) { return FillDemoData(ctx.session, today, e); });
    if (rc == 0) {
        ctx.out << "시연 자료를 만들었습니다. 매장 코드와 비밀번호:";
        for (const DemoStore& s : kDemoStores)
            ctx.out << " " << s.code << "/" << s.password;
        ctx.out << Qt::endl;
    }
    return rc;
}

// All options are checked before createSchema, since --force drops the existing schema. Unlike in
// demo, the data is generated after the schema has been committed: when GenerateData fails, the
// rollback in createSchema no longer applies, and a new run may find a schema and ask for --force.
int cmdGenerate(AdminContext& ctx)
{
    GeneratorOptions o;
    // Pairs an option with the int it sets, so one loop checks all four. The pointers lead to `o`
    // and `seed`, which outlive the loop.
    struct IntOption
    {
        const char* name;
        int* target;
    };
    // A separate int because positiveInt writes through an int pointer, while the options hold the
    // seed as quint32.
    int seed = 42;
    for (const IntOption& opt : {IntOption{"--stores", &o.stores}, IntOption{"--styles", &o.styles},
                                 IntOption{"--days", &o.days}, IntOption{"--seed", &seed}}) {
        const QString v = optionValue(ctx.args, QString::fromLatin1(opt.name));
        // An option that was not given is skipped and its target keeps the default.
        if (!v.isEmpty() && !positiveInt(v, opt.target)) {
            ctx.err << opt.name << " 에는 양의 정수를 주세요: " << v << Qt::endl;
            return 2;
        }
    }
    // Either 42 or a checked positive number, so the cast to unsigned cannot change the value.
    o.seed = static_cast<quint32>(seed);
    o.endDate = optionValue(ctx.args, QStringLiteral("--end"));
    // An empty end date is allowed and passed on as it is; only a given one must be a real day.
    if (!o.endDate.isEmpty() && !QDate::fromString(o.endDate, QStringLiteral("yyyyMMdd")).isValid()) {
        ctx.err << "--end 날짜가 올바르지 않습니다: " << o.endDate << Qt::endl;
        return 2;
    }
    const int rc = createSchema(ctx, {});
    if (rc != 0)
        return rc;
    QElapsedTimer timer;
    timer.start();
    QString error;
    // Qt::endl flushes, so each progress line appears while the generation is still running.
    auto progress = [&](const QString& line) { ctx.out << line << Qt::endl; };
    if (!GenerateData(ctx.session, o, progress, &error)) {
        ctx.err << "자료 생성에 실패했습니다: " << error.simplified() << Qt::endl;
        return 1;
    }
    // Dividing by 1000.0 keeps the fraction: 12345 ms prints as 12.345. The time covers the
    // generation, not the schema.
    ctx.out << "완료: " << timer.elapsed() / 1000.0 << " s" << Qt::endl;
    return 0;
}

} // namespace

// Runs in a fixed order: environment, application object, commands without a database, command
// lookup, settings, connection, schema check, handler. The environment must be set before
// QApplication is built, because Qt picks its platform there. Here, misuse of the command line
// returns 2 and a failure in the work returns 1; otherwise the handler's result is the exit code.
int main(int argc, char** argv)
{
    // Reports are drawn (PDF) without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Without a session's runtime folder Qt names its own fallback on standard
    // error; a command-line tool prints only its own words, so give it one.
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        // The user id in the name gives each user a separate folder, and the owner-only mode is
        // what Qt expects of a runtime folder. mkpath also succeeds when the folder is there from
        // an earlier run. If either step fails, the variable stays unset and the program goes on.
        const QByteArray runtime =
            QDir::tempPath().toLocal8Bit() + "/pos-admin-runtime-" + QByteArray::number(getuid());
        if (QDir().mkpath(QString::fromLocal8Bit(runtime)) &&
            QFile::setPermissions(QString::fromLocal8Bit(runtime),
                                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner))
            qputenv("XDG_RUNTIME_DIR", runtime);
    }
    // Charts beside reports draw through graphics widgets: a widget application, offscreen.
    QApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    const QStringList args = app.arguments().mid(1);
    if (args.isEmpty() || args[0] == QLatin1String("--help") || args[0] == QLatin1String("-h")) {
        (args.isEmpty() ? err : out) << kUsage;
        // Asking for help is a success on standard output; giving no command is an error on
        // standard error.
        return args.isEmpty() ? 2 : 0;
    }
    // Releases are made from files alone, without a database.
    if (args[0] == QLatin1String("keygen"))
        return pos::update::RunKeygenCommand(args.mid(1), out, err);
    if (args[0] == QLatin1String("release"))
        return pos::update::RunReleaseCommand(args.mid(1), out, err);
    if (args[0] == QLatin1String("resident-key"))
        return pos::customers::RunResidentKeyCommand(args.mid(1), out, err);
    // A journal is read without a database; --send names one.
    if (args[0] == QLatin1String("journal"))
        return RunJournalCommand(args.mid(1), out, err);
    const std::map<QString, std::function<int(AdminContext&)>> commands = {
        {QStringLiteral("init"), cmdInit},
        {QStringLiteral("demo"), cmdDemo},
        {QStringLiteral("generate"), cmdGenerate},
        {QStringLiteral("report"), RunReportCommand},
        {QStringLiteral("upgrade"), RunUpgradeCommand},
        {QStringLiteral("secure"), RunSecureCommand},
        {QStringLiteral("store-login"), RunStoreLoginCommand},
        {QStringLiteral("guard"), RunGuardCommand},
        {QStringLiteral("books"), RunBooksCommand},
        {QStringLiteral("encrypt-residents"), pos::customers::RunEncryptResidentsCommand},
        {QStringLiteral("access-log"), RunAccessLogCommand},
        {QStringLiteral("purge-residents"), pos::customers::RunPurgeResidentsCommand},
        {QStringLiteral("purge-withdrawn"), pos::customers::RunPurgeWithdrawnCommand},
    };
    // Looked up before the --db check, so a mistyped command is reported as such and not as a
    // missing database.
    const auto cmd = commands.find(args[0]);
    if (cmd == commands.end()) {
        err << "알 수 없는 명령입니다: " << args[0]
            << " (init, demo, generate, report, upgrade, secure, store-login, guard, books)" << Qt::endl;
        return 2;
    }
    // The command's name is dropped, so a handler finds its own first word at index 0, such as the
    // ID of "report ID".
    const QStringList rest = args.mid(1);
    if (optionValue(rest, QStringLiteral("--db")).isEmpty() && !rest.contains(QStringLiteral("--config"))) {
        err << "--db URL 이 필요합니다 (예: sqlite:demo.db, postgresql://user@host:5432/pos)" << Qt::endl;
        return 2;
    }
    Settings settings;
    QString error;
    if (!Settings::load(rest, &settings, &error)) {
        err << error << Qt::endl;
        return 2;
    }
    // Only the commands that make a database may create its file; every other
    // command names an existing one.
    const bool makesDatabase = args[0] == QLatin1String("init") || args[0] == QLatin1String("demo") ||
                               args[0] == QLatin1String("generate");
    settings.db.createIfMissing = makesDatabase;
    // SQLite creates a missing file but not the folders above it. For "data/shop/demo.db" this
    // makes data/shop under the current folder.
    if (makesDatabase && settings.db.driver == QLatin1String("QSQLITE")) {
        const QFileInfo fi(settings.db.name);
        if (!QDir().mkpath(fi.absolutePath())) {
            err << "폴더를 만들 수 없습니다: " << fi.absolutePath() << Qt::endl;
            return 1;
        }
    }
    Session session(settings.db);
    if (!connectOrSay(session, settings.db, err))
        return 1;
    // The commands that make a database are left out because createSchema does its own check, with
    // the opposite sense: there an existing schema is the obstacle.
    if (!makesDatabase && !SchemaExists(session)) {
        err << "데이터베이스에 스키마가 없습니다 (" << settings.db.displayUrl()
            << "): 먼저 pos-admin init --db " << settings.db.displayUrl() << " 로 만드세요." << Qt::endl;
        return 1;
    }
    AdminContext ctx{rest, session, out, err};
    return cmd->second(ctx);
}
