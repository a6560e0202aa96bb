// pos-admin upgrade, secure and store-login: bringing a head-office database
// up to date and keeping each store's login to its own rows.
#include "AdminCommands.h"

#include "db/Security.h"
#include "db/Session.h"

#include <QFile>

using namespace pos::db;

// Exit code 1 means UpgradeDatabase failed and its error was printed. An upgrade that finds
// nothing to change is a success and exits with 0.
int RunUpgradeCommand(AdminContext& ctx)
{
    QStringList changes;
    QString error;
    if (!UpgradeDatabase(ctx.session, &changes, &error)) {
        ctx.err << "갱신하지 못했습니다: " << error.simplified() << Qt::endl;
        return 1;
    }
    // The list is read only after success, so an empty one means that no change was needed.
    if (changes.isEmpty())
        ctx.out << "데이터베이스가 이미 최신입니다." << Qt::endl;
    else
        ctx.out << "데이터베이스를 갱신했습니다: " << changes.join(QStringLiteral(", ")) << Qt::endl;
    return 0;
}

int RunSecureCommand(AdminContext& ctx)
{
    QString error;
    if (!SecureDatabase(ctx.session, &error)) {
        ctx.err << "권한을 설정하지 못했습니다: " << error.simplified() << Qt::endl;
        return 1;
    }
    ctx.out << "역할 pos_owner, pos_store, pos_office 와 행 단위 보안을 설정했습니다." << Qt::endl;
    return 0;
}

int RunStoreLoginCommand(AdminContext& ctx)
{
    const QString store = optionValue(ctx.args, QStringLiteral("--store")).trimmed();
    const QString file = optionValue(ctx.args, QStringLiteral("--password-file"));
    const QString limit = optionValue(ctx.args, QStringLiteral("--connections"),
                                      QString::number(kDefaultStoreConnections));
    bool number = false;
    const int connections = limit.toInt(&number);
    if (store.isEmpty() || file.isEmpty() || !number || connections < 1) {
        ctx.err << "사용법: pos-admin store-login --db URL --store CODE --password-file FILE [--connections N]"
                << " (N: 1 이상)" << Qt::endl;
        return 2;
    }
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        ctx.err << "비밀번호 파일을 읽을 수 없습니다: " << file << Qt::endl;
        return 1;
    }
    // The first line is the password, as the client's password_file.
    const QString password =
        QString::fromUtf8(f.readLine()).remove(QLatin1Char('\n')).remove(QLatin1Char('\r'));
    bool created = false;
    QString error;
    if (!CreateStoreLogin(ctx.session, store, password, &created, &error, connections)) {
        ctx.err << "매장 계정을 만들지 못했습니다: " << error.simplified() << Qt::endl;
        return 1;
    }
    ctx.out << (created ? "매장 계정을 만들었습니다: " : "매장 계정의 비밀번호를 바꾸었습니다: ")
            << StoreLoginName(store) << Qt::endl;
    return 0;
}
