// pos-admin purge-residents: head office empties every stored resident
// registration number (a loyalty programme has no legal basis to keep them).
#include "AdminCommands.h"

#include "customers/CustomerPrivacy.h"
#include "db/Session.h"

namespace pos::customers {

// `pos-admin purge-residents --db URL [--dry-run]`: in one transaction; with
// --dry-run it only counts the customers who still hold a number.
int RunPurgeResidentsCommand(AdminContext& ctx)
{
    if (ctx.session.isStoreLogin()) {
        ctx.err << "주민등록번호는 본사 계정으로만 지울 수 있습니다." << Qt::endl;
        return 1;
    }
    const bool dryRun = hasFlag(ctx.args, QStringLiteral("--dry-run"));
    int count = 0;
    QString error;
    if (!PurgeResidentNumbers(ctx.session, dryRun, &count, &error)) {
        ctx.err << "주민등록번호를 지우지 못했습니다 (바뀐 것은 없습니다): " << error.simplified()
                << Qt::endl;
        return 1;
    }
    if (dryRun)
        ctx.out << "주민등록번호가 저장된 고객: " << count << "명 (--dry-run: 지우지 않았습니다)" << Qt::endl;
    else
        ctx.out << "주민등록번호 " << count << "건을 지웠습니다." << Qt::endl;
    return 0;
}

} // namespace pos::customers
