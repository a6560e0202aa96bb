// pos-admin keygen and release: head office's side of the program update.
#include "AdminCommands.h"
#include "ReleaseWriter.h"

#include "update/ReleaseFormat.h"

#include <QFile>

namespace pos::update {

// Returns 2 for a missing --out, 1 when the files cannot be written and 0 on success.
// WriteKeyFiles refuses a prefix that already has a key, so running the command twice does not
// replace it.
int RunKeygenCommand(const QStringList& args, QTextStream& out, QTextStream& err)
{
    const QString prefix = optionValue(args, QStringLiteral("--out"));
    if (prefix.isEmpty()) {
        err << "사용법: pos-admin keygen --out PREFIX" << Qt::endl;
        return 2;
    }
    QString error;
    if (!WriteKeyFiles(prefix, &error)) {
        err << "키를 만들지 못했습니다: " << error << Qt::endl;
        return 1;
    }
    out << "비밀 키: " << prefix << ".key (본사에만 보관)" << Qt::endl;
    out << "공개 키: " << prefix << ".pub (매장 pos.ini 의 [update] public_key_file)" << Qt::endl;
    return 0;
}

// Checks the arguments and the key before PublishRelease runs, so a usage or key error leaves the
// output folder untouched. Exit codes are the same as for keygen.
int RunReleaseCommand(const QStringList& args, QTextStream& out, QTextStream& err)
{
    ReleaseRequest request;
    const QString keyPath = optionValue(args, QStringLiteral("--key"));
    request.program = optionValue(args, QStringLiteral("--program"));
    request.outFolder = optionValue(args, QStringLiteral("--out"));
    // Every word that is neither an option nor an option's value is a file.
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        // The extra step skips the option's value. In "--key k --program pos --out d pos", k, the
        // first pos and d are passed over, and the last pos becomes the one file.
        if (a == QLatin1String("--key") || a == QLatin1String("--program") || a == QLatin1String("--out"))
            ++i;
        else if (a.startsWith(QLatin1String("--")))
            continue;
        else
            request.files << a;
    }
    if (keyPath.isEmpty() || request.program.isEmpty() || request.outFolder.isEmpty() ||
        request.files.isEmpty()) {
        err << "사용법: pos-admin release --key PREFIX.key --program NAME --out DIR FILE..." << Qt::endl;
        return 2;
    }
    QFile keyFile(keyPath);
    if (!keyFile.open(QIODevice::ReadOnly)) {
        err << "비밀 키를 읽을 수 없습니다: " << keyPath << Qt::endl;
        return 1;
    }
    QString error;
    request.secretKey = ParseSecretKey(keyFile.readAll(), &error);
    // An empty key is the parser's sign of failure, and error then holds the reason.
    if (request.secretKey.isEmpty()) {
        err << error << ": " << keyPath << Qt::endl;
        return 1;
    }
    QStringList written;
    if (!PublishRelease(request, &written, &error)) {
        err << "배포본을 만들지 못했습니다: " << error << Qt::endl;
        return 1;
    }
    for (const QString& path : written)
        out << path << Qt::endl;
    return 0;
}

} // namespace pos::update
