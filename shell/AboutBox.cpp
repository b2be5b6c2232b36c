#include "shell/AboutBox.h"

#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

#ifndef QVR_PRODUCT_VERSION
#define QVR_PRODUCT_VERSION ""
#endif

namespace vantrix {

bool GetModuleVersion(int& a, unsigned& b, unsigned& c, int& d) {
    const QStringList parts = QString::fromLatin1(QVR_PRODUCT_VERSION).split(QLatin1Char('.'));
    if (parts.size() < 3 || parts.size() > 4)
        return false;
    int values[4] = {0, 0, 0, 0};
    for (qsizetype i = 0; i < parts.size(); ++i) {
        bool ok = false;
        values[i] = parts[i].toInt(&ok);
        if (!ok || values[i] < 0 || values[i] > 0xFFFF)
            return false;
    }
    a = values[0];
    b = static_cast<unsigned>(values[1]);
    c = static_cast<unsigned>(values[2]);
    d = values[3];
    return true;
}

QString AboutVersionText() {
    int a = 0, d = 0;
    unsigned b = 0, c = 0;
    if (!GetModuleVersion(a, b, c, d))
        return {};
    return QString::asprintf("Lumetta标准版 V%d.%u.%u Build %d", a, b, c, d);
}

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("3076"));
    setWindowTitle(QStringLiteral("关于Lumetta"));
    setStyleSheet(
        QStringLiteral("QDialog#3076 { background: white; border: 1px solid #2b5797; }"
                       "QWidget#toolbar { background: #2b5797; }"
                       "QWidget#toolbar QLabel { color: white; font-weight: bold; }"
                       "QToolButton#btnCancel { color: white; border: none; font-size: 16px; }"
                       "QToolButton#btnCancel:hover { background: #e81123; }"));

    titleRow_ = new QWidget(this);
    titleRow_->setObjectName(QStringLiteral("toolbar"));
    titleRow_->setAttribute(Qt::WA_StyledBackground);
    auto* title = new QLabel(QStringLiteral("关于Lumetta"), titleRow_);
    auto* close = new QToolButton(titleRow_);
    close->setObjectName(QStringLiteral("btnCancel"));
    close->setText(QStringLiteral("✕"));
    close->setToolTip(QStringLiteral("关闭"));
    auto* titleLayout = new QHBoxLayout(titleRow_);
    titleLayout->setContentsMargins(12, 6, 6, 6);
    titleLayout->addWidget(title);
    titleLayout->addStretch(1);
    titleLayout->addWidget(close);
    titleRow_->installEventFilter(this);
    title->installEventFilter(this);

    auto* product = new QLabel(QStringLiteral("Lumetta标准版"), this);
    product->setObjectName(QStringLiteral("txtProduct"));
    QFont big = product->font();
    big.setPointSize(big.pointSize() + 8);
    big.setBold(true);
    product->setFont(big);
    auto* version = new QLabel(this);
    version->setObjectName(QStringLiteral("txtVersion"));
    version_ = AboutVersionText();
    version->setText(version_);
    auto* maker = new QLabel(QStringLiteral("Corvane 标签设计与打印系统"), this);
    auto* notice = new QLabel(
        QStringLiteral("版权所有 © Corvane。保留所有权利。\n本程序受著作权法保护。"), this);
    notice->setObjectName(QStringLiteral("txtCopyright"));
    notice->setWordWrap(true);
    auto* ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setObjectName(QStringLiteral("btnOK"));
    ok->setDefault(true);

    auto* body = new QVBoxLayout;
    body->setContentsMargins(30, 20, 30, 20);
    body->setSpacing(10);
    body->addWidget(product);
    body->addWidget(version);
    body->addWidget(maker);
    body->addStretch(1);
    body->addWidget(notice);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    body->addLayout(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
    layout->addWidget(titleRow_);
    layout->addLayout(body, 1);

    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(close, &QToolButton::clicked, this, &QDialog::reject);

    setFixedSize(502, 350);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        move(area.x() + (area.width() - 502) / 2, area.y() + (area.height() - 350) / 2);
    }
}

bool CAboutDlg::eventFilter(QObject* watched, QEvent* event) {
    if (watched == titleRow_ || watched->parent() == titleRow_) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
                if (QWindow* window = windowHandle())
                    window->startSystemMove();
                return true;
            }
            return false;
        case QEvent::MouseButtonDblClick:
            return true;
        default:
            break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace vantrix
