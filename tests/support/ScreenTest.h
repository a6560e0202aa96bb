#pragma once

#include "RecordingMessages.h"
#include "TestDatabase.h"

#include "app/AppServices.h"

#include <QTemporaryDir>

#include <map>
#include <memory>
#include <vector>

// A database test with everything a screen needs: the signed-on store's
// context, recorded message boxes, settings and a statement trace folder.
// The context starts as store "A1001" on 2026-12-15 with the demo's barcode
// layout (style 1-8, colour 9-10, size 11-13) and closing date 2026-12-08.
class ScreenTest : public DbTest
{
protected:
    void SetUp() override;

    pos::app::SessionContext& context() { return m_context; }
    RecordingMessages& messages() { return m_messages; }
    pos::app::AppServices& services() { return *m_services; }
    // The clerk signs on as another store: its code in the context and, on
    // PostgreSQL, that store's own login under services() from now on. Screens
    // made before keep the services they were given.
    void signOnAs(const QString& store);
    QString traceFolder() const { return m_traceDir.path(); }
    // The text of a trace file written by a screen ("POS.SQL"), or "" when none.
    QString traceFile(const QString& name) const;

    // Common fixture rows.
    void addStore(const QString& code, const QString& name, const QString& rounding = QStringLiteral("0"),
                  const QString& vatKind = QStringLiteral("0"));
    void addWarehouse(const QString& code, const QString& shortName);
    void addProduct(const QString& style, const QString& colour, const QString& size, const QString& sizePos,
                    const QString& brand = QStringLiteral("M"),
                    const QString& sizeGroup = QStringLiteral("TP"));
    void addPrice(const QString& store, const QString& style, const QString& colour, const QString& kind,
                  const QString& from, const QString& to, const QString& firstPrice,
                  const QString& currentPrice, const QString& discount = QStringLiteral("0"),
                  const QString& storeRate = QStringLiteral("20"),
                  const QString& middleRate = QStringLiteral("3"), const QString& uniformStyle = QString(),
                  const QString& uniformColour = QString());

private:
    pos::app::SessionContext m_context;
    RecordingMessages m_messages;
    pos::db::Settings m_settings;
    QTemporaryDir m_traceDir;
    std::unique_ptr<pos::db::StatementTrace> m_trace;
    std::map<QString, std::unique_ptr<pos::db::Session>> m_storeSessions;
    std::vector<std::unique_ptr<pos::app::AppServices>> m_retired;
    std::unique_ptr<pos::app::AppServices> m_services;
};
