// pos-admin resident-key and encrypt-residents: head office's side of the
// resident numbers stored encrypted.
#include "AdminCommands.h"

#include "customers/ResidentCipher.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace pos::customers {

// `pos-admin resident-key --out FILE`: a new random key as one line of
// Base64, readable by its owner only. An existing file is never replaced: it
// may be the key the stored numbers need.
int RunResidentKeyCommand(const QStringList& args, QTextStream& out, QTextStream& err)
{
    const QString path = optionValue(args, QStringLiteral("--out"));
    if (path.isEmpty()) {
        err << "사용법: pos-admin resident-key --out FILE" << Qt::endl;
        return 2;
    }
    QByteArray key = NewResidentKey();
    QByteArray line = key.toBase64() + '\n';
    key.fill('\0');
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (fd < 0) {
        const int code = errno;
        line.fill('\0');
        err << "키 파일을 만들 수 없습니다: " << path << ": "
            << (code == EEXIST ? QStringLiteral("이미 있습니다") : QString::fromLocal8Bit(strerror(code)))
            << Qt::endl;
        return 1;
    }
    const bool written = ::write(fd, line.constData(), static_cast<size_t>(line.size())) == line.size();
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    line.fill('\0');
    if (!written || !synced) {
        QFile::remove(path);
        err << "키 파일을 쓸 수 없습니다: " << path << Qt::endl;
        return 1;
    }
    out << "주민등록번호 암호화 키를 만들었습니다: " << path
        << " (매장 pos.ini 의 [customers] resident_key_file, 잃어버리면 저장된 번호를 읽을 수 없습니다)"
        << Qt::endl;
    return 0;
}

// `pos-admin encrypt-residents --db URL --key-file FILE`: every resident
// number still kept in clear is encrypted in place, in one transaction.
int RunEncryptResidentsCommand(AdminContext& ctx)
{
    const QString keyFile = optionValue(ctx.args, QStringLiteral("--key-file"));
    if (keyFile.isEmpty()) {
        ctx.err << "사용법: pos-admin encrypt-residents --db URL --key-file FILE" << Qt::endl;
        return 2;
    }
    QByteArray key;
    QString error;
    if (!LoadResidentKey(keyFile, &key, &error)) {
        ctx.err << error << Qt::endl;
        return 1;
    }
    int changed = 0;
    const bool done = EncryptResidentNumbers(ctx.session, key, &changed, &error);
    key.fill('\0');
    if (!done) {
        ctx.err << "주민등록번호를 암호화하지 못했습니다 (바뀐 것은 없습니다): " << error.simplified()
                << Qt::endl;
        return 1;
    }
    ctx.out << "주민등록번호 " << changed << "건을 암호화했습니다." << Qt::endl;
    return 0;
}

} // namespace pos::customers
