/*
 * RecordingPrompt sets itself as the global prompt when built and clears it when destroyed, so it
 * answers only while it is alive. It keeps every message, balloon and status text. Yes/No
 * questions get `answer`, and other messages get Ok.
 */
#pragma once

#include "canvas/UserPrompt.h"

#include <QStringList>

// Records message boxes and status texts; questions get `answer`.
class RecordingPrompt : public vantrix::UserPrompt {
public:
    RecordingPrompt() { vantrix::SetPrompt(this); }
    ~RecordingPrompt() override { vantrix::SetPrompt(nullptr); }

    Answer Message(const QString& text, Buttons buttons, Icon, const QString&) override {
        messages << text;
        if (buttons == Buttons::YesNo || buttons == Buttons::YesNoCancel)
            return answer;
        return Answer::Ok;
    }
    void Balloon(QWidget*, const QString& text, const QString&, Icon) override { balloons << text; }
    void Status(const QString& text) override { statuses << text; }

    QStringList messages;
    QStringList balloons;
    QStringList statuses;
    // Change this before the code that asks runs; the default is Yes.
    Answer answer = Answer::Yes;
};
