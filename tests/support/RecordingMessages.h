/*
 * Each override passes through one private helper into a single list kept in call order, so a test
 * can check kind, text and caption after the code under test has run. The script for ask() is a
 * separate queue, which the test fills before the questions come.
 */
#pragma once

#include "db/Messages.h"

#include <QList>
#include <QString>

// Records every message box instead of showing it and answers questions from
// a script (Yes when nothing is scripted, unless the default is changed).
class RecordingMessages : public pos::db::Messages
{
public:
    struct Box
    {
        QString kind; // "error", "warning", "info", "plain", "ask", "question"
        QString text;
        QString caption;
    };

    void error(const QString& text, const QString& caption) override { record("error", text, caption); }
    void warning(const QString& text, const QString& caption) override { record("warning", text, caption); }
    void info(const QString& text, const QString& caption) override { record("info", text, caption); }
    void plain(const QString& text, const QString& caption) override { record("plain", text, caption); }
    // Returns nothing to the caller, so unlike ask() it uses up no scripted answer.
    void question(const QString& text, const QString& caption) override { record("question", text, caption); }
    bool ask(const QString& text, const QString& caption) override
    {
        record("ask", text, caption);
        // Answers go out first in, first out: after answer(false) and answer(true), the first
        // ask() gives false, the second true and a third the default.
        if (m_answers.isEmpty())
            return m_defaultAnswer;
        return m_answers.takeFirst();
    }

    void answer(bool yes) { m_answers.append(yes); }
    void setDefaultAnswer(bool yes) { m_defaultAnswer = yes; }
    const QList<Box>& boxes() const { return m_boxes; }
    bool empty() const { return m_boxes.isEmpty(); }
    int count() const { return static_cast<int>(m_boxes.size()); }
    // Gives a copy, or a Box of three null strings when nothing was recorded, so it may be called
    // without checking empty() first.
    Box last() const { return m_boxes.isEmpty() ? Box{} : m_boxes.last(); }
    QStringList texts() const
    {
        QStringList t;
        for (const Box& b : m_boxes)
            t << b.text;
        return t;
    }
    // Drops the boxes only; unused answers and the default stay in force.
    void clear() { m_boxes.clear(); }

private:
    void record(const char* kind, const QString& text, const QString& caption)
    {
        m_boxes.append({QString::fromLatin1(kind), text, caption});
    }
    QList<Box> m_boxes;
    QList<bool> m_answers;
    bool m_defaultAnswer = true;
};
