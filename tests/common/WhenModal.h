#pragma once

#include <QApplication>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace testsupport {

// Runs `act` on the next modal window whose class or object name is `name`, from the event
// loop of whatever modal loop is running then. Gives up (closing modals) after many polls, so
// a window that never comes cannot hang the test.
inline void WhenModal(const QString& name, std::function<void(QWidget*)> act) {
    auto* timer = new QTimer;
    auto polls = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, polls, name, act] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && (modal->objectName() == name ||
                      QLatin1String(modal->metaObject()->className()) == name)) {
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
