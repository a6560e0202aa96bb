#pragma once

#include "ScreenTest.h"

#include "app/TXStrGrid.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <memory>

// A screen under test: shown and active, so that focus moves as it does for
// the clerk; deleted at the end unless it closed itself.
template <class Form> class ShownForm
{
public:
    explicit ShownForm(pos::app::AppServices& services) : m_form(new Form(services))
    {
        m_form->show();
        QApplication::setActiveWindow(m_form);
        EXPECT_TRUE(QTest::qWaitForWindowActive(m_form));
    }
    ~ShownForm() { delete m_form.data(); }
    Form* operator->() const { return m_form.data(); }
    Form* get() const { return m_form.data(); }
    template <class W> W* child(const char* name) const
    {
        W* w = m_form->template findChild<W*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }

private:
    QPointer<Form> m_form;
};

// Keys into a grid cell as the clerk types them: the first key opens the
// cell's editor, the rest go to it, Enter ends the entry.
inline void TypeInCell(pos::app::TXStrGrid* grid, int row, int col, const QString& text)
{
    grid->setFocus();
    grid->setCurrent(row, col);
    QTest::keyClicks(grid, text.left(1));
    QWidget* editor = QApplication::focusWidget();
    ASSERT_TRUE(qobject_cast<QLineEdit*>(editor) != nullptr) << "no cell editor opened";
    QTest::keyClicks(editor, text.mid(1));
    QTest::keyClick(editor, Qt::Key_Return);
}

// Enter on the current cell without typing.
inline void EnterOnCell(pos::app::TXStrGrid* grid, int row, int col)
{
    grid->setFocus();
    grid->setCurrent(row, col);
    QTest::keyClick(grid, Qt::Key_Return);
}

inline void DoubleClickRow(pos::app::TXStrGrid* grid, int row, int col = 1)
{
    const QModelIndex index = grid->model()->index(row - 1, col - 1);
    const QRect rect = grid->visualRect(index);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, rect.center());
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, rect.center());
}

inline QStringList RowTexts(const pos::app::TXStrGrid* grid, int row, int fromCol, int toCol)
{
    QStringList out;
    for (int c = fromCol; c <= toCol; ++c)
        out << grid->cell(row, c);
    return out;
}

// Every box of the screen (the calendars' and lists' inner edit lines aside)
// is found by its caption through the accessibility tree, and every button
// with a caption carries it.
inline void ExpectEveryBoxCaptioned(QWidget* form)
{
    for (QWidget* box : form->findChildren<QWidget*>()) {
        if (box->parentWidget() != form || (!qobject_cast<QLineEdit*>(box) && !qobject_cast<QComboBox*>(box)))
            continue;
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(box);
        ASSERT_NE(a, nullptr);
        EXPECT_FALSE(a->text(QAccessible::Name).isEmpty()) << box->objectName().toStdString();
    }
    for (QPushButton* b : form->findChildren<QPushButton*>())
        EXPECT_FALSE(b->text().trimmed().isEmpty() && b->accessibleName().isEmpty());
}
