#include "model/DLabel.h"
#include "model/DLine.h"
#include "model/DShapes.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>
#include <limits>
#include <vector>

using namespace vantrix;

// Values a broken label file can hold reach every operation without overflow or a hang.
TEST(ElementExtremes, HostileFieldValues) {
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
    const int32_t values[] = {kMin, -1, 0, 7, kMax};
    DPaper paper;
    paper.dpi = -1;
    QImage img(32, 32, QImage::Format_RGB32);

    for (float scale : {0.01f, 1.0f, 8.0f})
        for (int32_t v : values) {
            std::vector<std::unique_ptr<DElement>> elements;
            auto line = std::make_unique<DLine>(&paper, QPoint(v, 0), QPoint(0, v));
            line->penWidth = v;
            line->dashStyle = 1;
            elements.push_back(std::move(line));
            auto box = std::make_unique<DBox>(&paper, QPoint(0, 0), QPoint(1, 1));
            box->x = v;
            box->width = v;
            box->height = kMax;
            box->cornerRadius = v;
            box->fillColor = 0;
            elements.push_back(std::move(box));
            auto ellipse = std::make_unique<DEllipse>(&paper, QPoint(0, 0), QPoint(1, 1));
            ellipse->y = v;
            ellipse->width = kMax;
            ellipse->height = v;
            ellipse->rotation = v;
            elements.push_back(std::move(ellipse));
            auto diamond = std::make_unique<DDiamond>(&paper, QPoint(0, 0), QPoint(1, 1));
            diamond->x = v;
            diamond->y = v;
            diamond->width = v;
            diamond->height = v;
            diamond->dashStyle = v;
            elements.push_back(std::move(diamond));
            for (bool single : {true, false}) {
                std::unique_ptr<DLabel> text;
                if (single)
                    text = std::make_unique<DLabelSingleline>(&paper);
                else
                    text = std::make_unique<DLabelMultiline>(&paper);
                text->x = v;
                text->width = v;
                text->height = v;
                text->font.lfHeight = v;
                text->horizontalAlignment = 1;
                text->verticalAlignment = 2;
                text->backgroundColor = 0;
                text->text = QStringLiteral("HH\nHH");
                text->Relayout(false);
                text->Relayout(true);
                elements.push_back(std::move(text));
            }

            for (auto& e : elements) {
                const Rect r = e->GetRect();
                e->GetRotatedRect();
                ElementHitInfo hit;
                e->HitTestHandles(QPoint(v, v), hit, 1.0f, true);
                e->ContainsPoint(QPoint(v, 0), 1.0f);
                for (int code = 0; code < 9; ++code)
                    e->MoveHandle(code, 1, 0, 0, 0, kMax, kMin, code % 2, r);
                e->Offset(kMax, kMin);
                img.fill(Qt::white);
                QPainter g(&img);
                e->Draw(g, true, scale);
                e->DrawHandles(g, QPen(Qt::black), QBrush(Qt::red), scale);
            }
        }
    SUCCEED();
}
