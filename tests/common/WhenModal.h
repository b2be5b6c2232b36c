#pragma once

// Answers a modal window from the event loop of whatever modal loop is running then, so a
// test can drive a real dialog that its own code runs with exec().

#include <QApplication>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace testsupport {

// Runs `act` on the next modal window whose object name, class name or title is `name`.
// Gives up after about 15 s, closing every modal window, so a broken dialog cannot hang the
// test.
inline void WhenModal(const QString& name, std::function<void(QWidget*)> act) {
    auto* timer = new QTimer;
    auto polls = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, polls, name, act] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && (modal->objectName() == name ||
                      QLatin1String(modal->metaObject()->className()) == name ||
                      modal->windowTitle() == name)) {
            timer->stop();
            timer->deleteLater();
            act(modal);
            return;
        }
        if (++*polls > 3000) {
            timer->stop();
            timer->deleteLater();
            ADD_FAILURE() << "no modal window " << name.toStdString();
            while (QWidget* open = QApplication::activeModalWidget())
                open->close();
        }
    });
    timer->start(5);
}

} // namespace testsupport
