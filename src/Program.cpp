#include "Program.h"

#include "Screens.h"

#include "app/TForm2.h"
#include "db/Settings.h"
#include "sales/TPOS0000MForm.h"

namespace pos {

CounterProgram::CounterProgram(const db::Settings& settings, db::Messages& messages)
    : m_session(settings.db), m_trace(settings.traceFolder),
      m_sales(std::make_unique<sales::TPOS0000MForm>(m_session, m_context, messages, settings, m_trace)),
      m_catalog(MakeScreenCatalog(m_sales->services()))
{
    if (!settings.journalFile.isEmpty()) {
        m_copy = std::make_unique<journal::StoreCopy>(journal::StoreCopy::pathBeside(settings.journalFile));
        m_refresher = std::make_unique<journal::StoreCopyRefresher>(settings.db, m_copy->path());
    }
    m_sales->setStoreCopy(m_copy.get());
    m_sales->setMenuOpener([this](sales::TPOS0000MForm* sales) {
        auto* menu = new app::TPOS1000MForm(sales->services(), m_catalog);
        QObject::connect(menu, &app::TPOS1000MForm::closed, sales, [sales] { sales->show(); });
        menu->show();
    });
    m_sales->setNoticesOpener([this](QWidget* parent) {
        app::TForm2 notices(m_sales->services(), m_context.StoreCode, parent);
        notices.exec();
    });
}

CounterProgram::~CounterProgram() = default;

bool CounterProgram::start()
{
    const bool ok = m_sales->runCreationSteps();
    // The copy is filled now and kept fresh from here on, in the background;
    // after a sign-on from the copy it is filled once the server answers.
    if (ok && m_refresher)
        m_refresher->start(m_context.StoreCode, m_context.ClosingDate);
    m_sales->show();
    return ok;
}

} // namespace pos
