#pragma once

#include "canvas/UserPrompt.h"

#include <QStringList>
#include <deque>

namespace testsupport {

// Records every message, balloon and status text; answers questions from a script
// (Yes when the script is empty) and file pickers from queued paths (cancel when empty).
class ScriptedPrompt : public vantrix::UserPrompt, public vantrix::FilePicker {
public:
    ScriptedPrompt() {
        vantrix::SetPrompt(this);
        vantrix::SetPicker(this);
    }
    ~ScriptedPrompt() override {
        vantrix::SetPrompt(nullptr);
        vantrix::SetPicker(nullptr);
    }

    QStringList messages, balloons, statuses;
    std::deque<Answer> answers;
    std::deque<QString> files;
    QStringList fileFilters;

    Answer Message(const QString& text, Buttons buttons, Icon, const QString&) override {
        messages << text;
        if (buttons == Buttons::Ok)
            return Answer::Ok;
        if (answers.empty())
            return buttons == Buttons::OkCancel ? Answer::Ok : Answer::Yes;
        Answer a = answers.front();
        answers.pop_front();
        return a;
    }
    void Balloon(QWidget*, const QString& text, const QString&, Icon) override { balloons << text; }
    void Status(const QString& text) override { statuses << text; }

    QString OpenFile(QWidget*, const QString&, const QString& filter, const QString&) override {
        return nextFile(filter);
    }
    QString SaveFile(QWidget*, const QString&, const QString& filter, const QString&,
                     const QString&) override {
        return nextFile(filter);
    }
    QString ChooseFolder(QWidget*, const QString&, const QString&) override { return nextFile({}); }

private:
    QString nextFile(const QString& filter) {
        fileFilters << filter;
        if (files.empty())
            return {};
        QString f = files.front();
        files.pop_front();
        return f;
    }
};

} // namespace testsupport
