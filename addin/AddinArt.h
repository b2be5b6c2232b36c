#pragma once

#include <QImage>

namespace vantrix {

// The add-in's own pictures, drawn at any size with alpha: the command pictures 205 (print
// this row), 206 (print this page), 211 (print selection), 207 (print settings) and 208
// (design label), and the manager's pictures 3079 (no add-in), 3080 (spreadsheet add-in) and
// 3081 (RFID). A null image for any other id.
QImage AddinPicture(int id, int size);

} // namespace vantrix
