// pos-admin keygen and release: head office's side of the program update.
#include "AdminCommands.h"
#include "ReleaseWriter.h"

#include "update/ReleaseFormat.h"

#include <QFile>

#include <algorithm>

namespace pos::update {

// Makes head office's key pair and, with its secret half, publishes a release from a list of
// files. RunKeygenCommand comes first, since the .key file it reports is what RunReleaseCommand
// reads through --key. Both return 2 for bad usage and 1 when reading or writing fails, and name
// what they wrote on out only after success.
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

namespace {

const char* kReleaseUsage =
    "사용법: pos-admin release --key PREFIX.key --program NAME --serial N --out DIR FILE...\n"
    "  --serial N  배포본 일련번호 (양의 정수). 매장은 설치한 배포본보다 큰 번호만 설치하고,\n"
    "              같거나 작은 번호는 내려받지 않고 건너뜁니다. 배포할 때마다 번호를 올리세요.\n";

} // namespace

int RunReleaseCommand(const QStringList& args, QTextStream& out, QTextStream& err)
{
    // Tested before the required options, so that help works alone and exits 0.
    if (args.contains(QLatin1String("--help"))) {
        out << kReleaseUsage;
        return 0;
    }
    ReleaseRequest request;
    const QString keyPath = optionValue(args, QStringLiteral("--key"));
    request.program = optionValue(args, QStringLiteral("--program"));
    request.outFolder = optionValue(args, QStringLiteral("--out"));
    // Accepts both spellings, so that a missing serial gets the usage text while one with a bad
    // value reaches ParseSerial and its own message.
    const bool hasSerial = args.contains(QLatin1String("--serial")) ||
                           std::any_of(args.begin(), args.end(), [](const QString& a) {
                               return a.startsWith(QLatin1String("--serial="));
                           });
    const QString serialText = optionValue(args, QStringLiteral("--serial"));
    // Every word that is neither an option nor an option's value is a file.
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        // These options take the next word as their value, so it is skipped: `--key a.key --serial
        // 7 app.bin` leaves only app.bin. A new option with a separate value must be added here,
        // or its value would be released as a file. The `--serial=7` form falls to the next branch
        // and skips nothing more.
        if (a == QLatin1String("--key") || a == QLatin1String("--program") || a == QLatin1String("--out") ||
            a == QLatin1String("--serial"))
            ++i;
        else if (a.startsWith(QLatin1String("--")))
            continue;
        else
            request.files << a;
    }
    if (keyPath.isEmpty() || request.program.isEmpty() || request.outFolder.isEmpty() || !hasSerial ||
        request.files.isEmpty()) {
        err << kReleaseUsage;
        return 2;
    }
    if (!ParseSerial(serialText, &request.serial)) {
        err << "--serial 에는 양의 정수를 주세요: " << serialText << Qt::endl;
        return 2;
    }
    QFile keyFile(keyPath);
    if (!keyFile.open(QIODevice::ReadOnly)) {
        err << "비밀 키를 읽을 수 없습니다: " << keyPath << Qt::endl;
        return 1;
    }
    QString error;
    // An empty key is the sign of failure; error then holds the reason.
    request.secretKey = ParseSecretKey(keyFile.readAll(), &error);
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
