#pragma once

#include <QAbstractItemModel>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTableView>
#include <string>
#include <vector>

namespace qetest {

// What a host receives through deliverRows.
struct RowRecorder {
    std::vector<std::string> payloads;
    std::vector<unsigned> dataWords;
    static int Deliver(void* context, unsigned dataWord, const char* utf8, size_t byteCount) {
        auto* self = static_cast<RowRecorder*>(context);
        self->dataWords.push_back(dataWord);
        self->payloads.emplace_back(utf8, byteCount);
        return 1;
    }
};

// Mouse input on a sheet cell (Part numbering: row 1 is the heading row, column 1 is A).
inline void Mouse(QTableView* view, QEvent::Type type, int row, int column,
                  Qt::KeyboardModifiers mods = Qt::NoModifier) {
    const QPoint at = view->visualRect(view->model()->index(row - 1, column - 1)).center();
    const Qt::MouseButtons held =
        type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, at, view->viewport()->mapToGlobal(at), button, held, mods);
    QApplication::sendEvent(view->viewport(), &event);
}

inline void Click(QTableView* view, int row, int column = 1,
                  Qt::KeyboardModifiers mods = Qt::NoModifier) {
    Mouse(view, QEvent::MouseButtonPress, row, column, mods);
    Mouse(view, QEvent::MouseButtonRelease, row, column, mods);
}

// Press on one cell, drag to another, release there.
inline void Drag(QTableView* view, int fromRow, int toRow, int column = 1,
                 Qt::KeyboardModifiers mods = Qt::NoModifier) {
    Mouse(view, QEvent::MouseButtonPress, fromRow, column, mods);
    for (int row = fromRow; row != toRow;) {
        row += toRow > fromRow ? 1 : -1;
        Mouse(view, QEvent::MouseMove, row, column, mods);
    }
    Mouse(view, QEvent::MouseButtonRelease, toRow, column, mods);
}

// Sets cells through the table's model, from row `firstRow` (row 1 is the heading row) down.
inline void Fill(QTableView* view, int firstRow,
                 const std::vector<std::vector<const char*>>& rows) {
    for (size_t r = 0; r < rows.size(); ++r)
        for (size_t c = 0; c < rows[r].size(); ++c)
            view->model()->setData(view->model()->index(firstRow - 1 + int(r), int(c)),
                                   QString::fromUtf8(rows[r][c]), Qt::EditRole);
}

inline QString Cell(QTableView* view, int row, int column) {
    return view->model()->index(row - 1, column - 1).data().toString();
}

// Types text as key presses carrying it (QTest's key clicks take ASCII only).
inline void Type(QWidget* widget, const QString& text) {
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &release);
    }
}

} // namespace qetest
