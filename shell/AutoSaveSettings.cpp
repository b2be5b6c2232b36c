#include "shell/AutoSaveSettings.h"

#include "jobs/SettingsFile.h"
#include "model/IniFile.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>

namespace vantrix {

int64_t AutoSaveValues::IntervalMs() const {
    return static_cast<int64_t>(std::max(minutes, 1)) * 60000;
}

AutoSaveValues& AutoSaveSettings() {
    static AutoSaveValues values;
    return values;
}

bool LoadAutoSaveSettings() {
    AutoSaveValues& values = AutoSaveSettings();
    const QFileInfo info(GetAppIniPath());
    if (!info.exists() || info.isDir()) {
        values = AutoSaveValues{};
        return false;
    }
    const SettingsFile file(info.filePath());
    values.on = file.AutoSave();
    values.minutes =
        std::clamp(file.AutoSaveTime(), AutoSaveValues::kMinMinutes, AutoSaveValues::kMaxMinutes);
    return true;
}

void StoreAutoSaveSettings(bool on, int minutes) {
    AutoSaveValues& values = AutoSaveSettings();
    values.on = on;
    values.minutes = std::clamp(minutes, AutoSaveValues::kMinMinutes, AutoSaveValues::kMaxMinutes);
    SettingsFile().WriteAutoSave(values.on, values.minutes);
}

CQVRSetup::CQVRSetup(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("13452"));
    setWindowTitle(QStringLiteral("设置"));
    auto* group = new QGroupBox(this);
    autoSave_ = new QCheckBox(QStringLiteral("自动保存"), group);
    autoSave_->setObjectName(QStringLiteral("14031"));
    minutes_ = new QSpinBox(group);
    minutes_->setObjectName(QStringLiteral("14032"));
    minutes_->setRange(AutoSaveValues::kMinMinutes, AutoSaveValues::kMaxMinutes);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("保存间隔(分钟)："), group));
    row->addWidget(minutes_, 1);
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(autoSave_);
    groupLayout->addLayout(row);
    auto* buttons = new QDialogButtonBox(this);
    auto* ok = buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("1"));
    ok->setDefault(true);
    buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole)
        ->setObjectName(QStringLiteral("2"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addWidget(buttons);

    // The file as it is now, not the values read at start-up.
    LoadAutoSaveSettings();
    autoSave_->setChecked(AutoSaveSettings().on);
    minutes_->setValue(AutoSaveSettings().minutes);
}

void CQVRSetup::accept() {
    StoreAutoSaveSettings(autoSave_->isChecked(), minutes_->value());
    QDialog::accept();
}

} // namespace vantrix
