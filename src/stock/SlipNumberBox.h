#pragma once

#include <QObject>

#include <functional>

class QLineEdit;

namespace pos::db {
class Messages;
}

namespace pos::stock {

// The slip number box of the stock slips. When the clerk enters it, the
// screen proposes the next number; when the clerk leaves it holding fewer
// than four characters, it is emptied, keeps the focus and the clerk reads
// "전표번호를 확인해주세요.". Focus that comes and goes with other windows
// (a message box, the window being closed) runs neither step.
class SlipNumberBox : public QObject
{
    Q_OBJECT
public:
    SlipNumberBox(QLineEdit* box, db::Messages& messages, std::function<void()> propose);

    // Entering the barcode box: when `ready` says the header is incomplete,
    // the clerk reads `text` (caption "정보 오류") and the focus goes to the
    // number box.
    void guardEntry(QLineEdit* entry, std::function<bool()> ready, const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void checkOnLeave();

    QLineEdit* m_box;
    db::Messages& m_messages;
    std::function<void()> m_propose;
    QLineEdit* m_entry = nullptr;
    std::function<bool()> m_ready;
    QString m_entryText;
    bool m_restoring = false;
    bool m_closing = false;
};

} // namespace pos::stock
