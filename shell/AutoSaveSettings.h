#pragma once

#include <QDialog>
#include <cstdint>

class QCheckBox;
class QSpinBox;

namespace vantrix {

// The process-wide auto-save values (section DEFAULT of the settings file).
struct AutoSaveValues {
    static constexpr int kMinMinutes = 1;
    static constexpr int kMaxMinutes = 10000;
    bool on = true;
    int minutes = 3;
    // Milliseconds between tries: the minutes, at least one, times 60000.
    int64_t IntervalMs() const;
};

AutoSaveValues& AutoSaveSettings();

// Reads AutoSave and AutoSaveTime (held within 1..10000) from the settings file. A missing
// file, or a folder in its place, gives on and 3 minutes and false.
bool LoadAutoSaveSettings();
// Takes the values for every document at once and writes them to the settings file.
void StoreAutoSaveSettings(bool on, int minutes);

// The program settings dialog: 14031 "自动保存", 14032 minutes (1..10000). OK stores and
// applies, Cancel changes nothing.
class CQVRSetup : public QDialog {
public:
    explicit CQVRSetup(QWidget* parent = nullptr);

protected:
    void accept() override;

private:
    QCheckBox* autoSave_;
    QSpinBox* minutes_;
};

} // namespace vantrix
