// Encode, decode, encode: same bytes, same elements, fresh ids.

#include "ZlfSamples.h"

#include <gtest/gtest.h>

using namespace vantrix;
using namespace zlfsamples;

namespace {

TEST(ZlfRoundTrip, EveryKindGivesIdenticalBytes) {
    DPaper paper;
    FillPaper(paper);
    ElementMap map;
    FillAllKinds(paper, map);
    const QByteArray first = Encode(paper, map);

    auto d = Decode(first);
    ASSERT_EQ(d->status, ZLFStatus::Ok);
    ASSERT_EQ(d->elements.size(), map.size());
    EXPECT_EQ(Encode(d->paper, d->elements), first);

    // Same kinds in the same order, ids renumbered from 1.
    int expectedId = 1;
    auto it = map.begin();
    for (const auto& [id, e] : d->elements) {
        EXPECT_EQ(id, expectedId++);
        EXPECT_EQ(e->GetId(), id);
        EXPECT_EQ(e->GetKind(), it->second->GetKind());
        EXPECT_EQ(e->GetPaper(), &d->paper);
        ++it;
    }
    EXPECT_EQ(d->paper.nextElementId, static_cast<int>(map.size()));
}

TEST(ZlfRoundTrip, EachKindAloneRoundTrips) {
    DPaper source;
    ElementMap all;
    FillAllKinds(source, all);
    for (const auto& [id, e] : all) {
        SCOPED_TRACE(static_cast<int>(e->GetKind()));
        DPaper paper;
        ElementMap one;
        one[1] = e->Clone();
        const QByteArray bytes = Encode(paper, one);
        auto d = Decode(bytes);
        ASSERT_EQ(d->status, ZLFStatus::Ok);
        ASSERT_EQ(d->elements.size(), 1u);
        EXPECT_EQ(Encode(d->paper, d->elements), bytes);
    }
}

TEST(ZlfRoundTrip, NegativeFontHeightIsStableAfterTheFirstSave) {
    DPaper paper;
    ElementMap map;
    auto* t = AddText<DLabelSingleline>(paper, map, QStringLiteral("x"), QString());
    t->font.lfHeight = -300;
    const QByteArray first = Encode(paper, map);
    auto d = Decode(first);
    ASSERT_EQ(d->status, ZLFStatus::Ok);
    auto* back = dynamic_cast<DLabel*>(d->elements.at(1).get());
    EXPECT_GT(back->font.lfHeight, 300);
    EXPECT_EQ(Encode(d->paper, d->elements), first);
}

TEST(ZlfRoundTrip, PasteContinuesTheCanvasCounterAndKeepsItsPaper) {
    DPaper paper;
    FillPaper(paper);
    ElementMap map;
    FillAllKinds(paper, map);
    const QByteArray copied = Encode(paper, map);
    const int before = paper.nextElementId;

    DPaper canvasPaper; // different settings
    canvasPaper.labelWidth = 999;
    canvasPaper.nextElementId = before;
    ElementMap canvas;
    for (const auto& [id, e] : map)
        canvas[id] = e->Clone();
    std::vector<std::shared_ptr<const QImage>> images;
    std::vector<std::shared_ptr<const PathPointList>> paths;
    ASSERT_EQ(DecodeZLFLabel(copied.constData(), copied.size(), &canvasPaper, canvas, images, paths,
                             false),
              ZLFStatus::Ok);
    EXPECT_EQ(canvasPaper.labelWidth, 999);
    EXPECT_EQ(canvasPaper.dpi, 203);
    ASSERT_EQ(canvas.size(), 2 * map.size());
    int id = before + 1;
    for (auto it = canvas.find(before + 1); it != canvas.end(); ++it)
        EXPECT_EQ(it->first, id++);
    EXPECT_EQ(canvasPaper.nextElementId, before + static_cast<int>(map.size()));
}

TEST(ZlfRoundTrip, OpeningKeepsTheDocumentCounter) {
    DPaper paper;
    ElementMap map;
    AddLine(paper, map);
    const QByteArray bytes = Encode(paper, map);
    DPaper target;
    target.nextElementId = 41;
    ElementMap elements;
    std::vector<std::shared_ptr<const QImage>> images;
    std::vector<std::shared_ptr<const PathPointList>> paths;
    ASSERT_EQ(
        DecodeZLFLabel(bytes.constData(), bytes.size(), &target, elements, images, paths, true),
        ZLFStatus::Ok);
    EXPECT_EQ(elements.begin()->first, 42);
    EXPECT_EQ(target.nextElementId, 42);
}

TEST(ZlfRoundTrip, SingleLineByteZeroGivesMultiLine) {
    DPaper paper;
    ElementMap map;
    AddText<DLabelMultiline>(paper, map, QStringLiteral("short"), QString());
    auto d = Decode(Encode(paper, map));
    ASSERT_EQ(d->status, ZLFStatus::Ok);
    EXPECT_EQ(d->elements.at(1)->GetKind(), ElementKind::MultiLineText);
}

TEST(ZlfRoundTrip, SelectionFrameIsNotStored) {
    DPaper paper;
    ElementMap map;
    auto sel = std::make_unique<DSelect>(&paper, QPoint(0, 0), QPoint(5, 5));
    map[sel->GetId()] = std::move(sel);
    EXPECT_EQ(Encode(paper, map).size(), 208);
}

} // namespace
