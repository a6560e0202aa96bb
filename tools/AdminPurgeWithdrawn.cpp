// pos-admin purge-withdrawn: head office empties the personal fields of the
// customers who withdrew, once its retention period has passed.
#include "AdminCommands.h"

#include "customers/CustomerPrivacy.h"
#include "db/Session.h"

namespace pos::customers {

// `pos-admin purge-withdrawn --db URL [--after-days N] [--dry-run]`: the
// customers withdrawn N days ago or earlier (default 0: every withdrawn
// customer), in one transaction; --dry-run names them and changes nothing.
int RunPurgeWithdrawnCommand(AdminContext& ctx)
{
    if (ctx.session.isStoreLogin()) {
        ctx.err << "탈퇴 고객의 개인정보는 본사 계정으로만 지울 수 있습니다." << Qt::endl;
        return 1;
    }
    const QString daysText = optionValue(ctx.args, QStringLiteral("--after-days"), QStringLiteral("0"));
    bool number = false;
    const int days = daysText.toInt(&number);
    if (!number || days < 0) {
        ctx.err << "--after-days 에는 0 이상의 정수를 주세요: " << daysText << Qt::endl;
        return 2;
    }
    const bool dryRun = hasFlag(ctx.args, QStringLiteral("--dry-run"));
    QStringList codes;
    QString error;
    if (!PurgeWithdrawnCustomers(ctx.session, days, dryRun, &codes, &error)) {
        ctx.err << "탈퇴 고객의 개인정보를 지우지 못했습니다 (바뀐 것은 없습니다): " << error.simplified()
                << Qt::endl;
        return 1;
    }
    ctx.out << (dryRun ? "개인정보를 지울 탈퇴 고객: " : "개인정보를 지운 탈퇴 고객: ") << codes.size()
            << "명";
    if (!codes.isEmpty())
        ctx.out << " (" << codes.join(QStringLiteral(", ")) << ")";
    if (dryRun)
        ctx.out << " (--dry-run: 지우지 않았습니다)";
    ctx.out << Qt::endl;
    return 0;
}

} // namespace pos::customers
