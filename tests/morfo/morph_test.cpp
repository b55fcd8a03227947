// Structuring elements and the seven morphology operations, against
// OpenCV's getStructuringElement, erode, dilate and morphologyEx.
#include "morfo_helpers.h"

#include <functional>

namespace {

Pixels cellsOf(const QxElement *e)
{
    // Copies the element's width * height cells row by row; this assumes the cells are stored
    // contiguously, with no row padding.
    Pixels p = blank(e->width, e->height);
    std::memcpy(p.v.data(), e->cells, p.v.size());
    return p;
}

#if defined(QX_TEST_OPENCV)
cv::Mat kernelOf(const QxElement *e)
{
    return matOf(cellsOf(e));
}

// Erode and dilate have their own OpenCV calls. Every other op is passed unchanged to morphologyEx
// as OpenCV's operation code, so this comparison relies on the QMF op numbers equalling OpenCV's.
Pixels openCvMorph(const Pixels &p, const QxElement *e, int op)
{
    cv::Mat out;
    const cv::Point anchor(e->anchorX, e->anchorY);
    if (op == QMF_ERODE)
        cv::erode(matOf(p), out, kernelOf(e), anchor);
    else if (op == QMF_DILATE)
        cv::dilate(matOf(p), out, kernelOf(e), anchor);
    else
        cv::morphologyEx(matOf(p), out, op, kernelOf(e), anchor);
    return pixelsOf(out);
}
#endif

} // namespace

TEST(MorfoElement, ShapesEqualOpenCV)
{
    QX_NEED_OPENCV();
#if defined(QX_TEST_OPENCV)
    // Heights step by 1 up to 4 and then by 3, so they are 1, 2, 3, 4, 7, 10 and 13, for every
    // width from 1 to 14. The shape constant goes to getStructuringElement as it stands.
    for (int shape : {QMF_RECT, QMF_CROSS, QMF_ELLIPSE})
        for (int w = 1; w <= 14; ++w)
            for (int h = 1; h <= 14; h += (h < 4 ? 1 : 3)) {
                Element e(qmfCreateElement(shape, w, h));
                ASSERT_TRUE(e);
                // The default anchor is the centre, rounded down; e.g. a width of 4 gives 2.
                EXPECT_EQ(e->anchorX, w / 2);
                EXPECT_EQ(e->anchorY, h / 2);
                const cv::Mat want = cv::getStructuringElement(shape, cv::Size(w, h));
                EXPECT_EQ(cellsOf(e.get()), pixelsOf(want)) << shape << " " << w << "x" << h;
                EXPECT_EQ(e->count, cv::countNonZero(want));
            }
    // A cross runs through its anchor.
    Element cross(qmfCreateElementEx(QMF_CROSS, 5, 4, 1, 3));
    ASSERT_TRUE(cross);
    EXPECT_EQ(cellsOf(cross.get()), pixelsOf(cv::getStructuringElement(
                                        cv::MORPH_CROSS, cv::Size(5, 4), cv::Point(1, 3))));
    Element big(qmfCreateElement(QMF_ELLIPSE, 61, 37));
    EXPECT_EQ(cellsOf(big.get()),
              pixelsOf(cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(61, 37))));
#endif
}

TEST(MorfoElement, FromImageAndBadArguments)
{
    Pixels p = blank(4, 3);
    p.at(0, 0) = 1;
    // Any nonzero level becomes a set cell, so 200 counts like 1. Cell 11 is (3, 2) in a row-major
    // 4 x 3 grid, and the anchor is taken as given.
    p.at(3, 2) = 200;
    const Image img = imageOf(p, QIT_GRAY, Layout::Unpadded);
    Element e(qmfCreateElementFromImage(img.get(), 2, 0));
    ASSERT_TRUE(e);
    EXPECT_EQ(e->shape, QMF_CUSTOM);
    EXPECT_EQ(e->count, 2);
    EXPECT_EQ(e->cells[0], 1);
    EXPECT_EQ(e->cells[11], 1);
    EXPECT_EQ(e->anchorX, 2);

    // An all-clear picture gives an element with no set cells, which is refused.
    const Image empty = imageOf(blank(3, 3), QIT_BIN);
    const Image rgb(qxCreateImage(QIT_RGB, 3, 3));
    struct Case {
        std::function<QxElement *()> make;
        int code;
    } cases[] = {
        {[] { return qmfCreateElement(QMF_RECT, 0, 3); }, QX_ERR_BAD_SIZE},
        {[] { return qmfCreateElement(QMF_ELLIPSE, 3, -1); }, QX_ERR_BAD_SIZE},
        {[] { return qmfCreateElement(QMF_RECT, 40000, 1); }, QX_ERR_BAD_SIZE},
        {[] { return qmfCreateElement(QMF_RECT, 8192, 8192); }, QX_ERR_BAD_SIZE},
        {[] { return qmfCreateElement(7, 3, 3); }, QX_ERR_BAD_ARGUMENT},
        {[] { return qmfCreateElementEx(QMF_CROSS, 3, 3, 3, 0); }, QX_ERR_BAD_SIZE},
        {[] { return qmfCreateElementEx(QMF_CROSS, 3, 3, 0, -2); }, QX_ERR_BAD_SIZE},
        {[&] { return qmfCreateElementFromImage(empty.get(), -1, -1); }, QX_ERR_BAD_ARGUMENT},
        {[&] { return qmfCreateElementFromImage(img.get(), 4, 0); }, QX_ERR_BAD_SIZE},
        {[&] { return qmfCreateElementFromImage(rgb.get(), -1, -1); }, QX_ERR_BAD_TYPE},
        {[] { return qmfCreateElementFromImage(nullptr, -1, -1); }, QX_ERR_BAD_ARGUMENT},
    };
    for (const Case &c : cases) {
        // The error is reset before each call, so the code checked is the one that call set.
        qxeSetLastError(QX_ERR_NONE);
        EXPECT_EQ(c.make(), nullptr);
        EXPECT_EQ(qxGetLastError(), c.code);
    }
}

TEST(MorfoMorphology, EveryOperationEqualsOpenCV)
{
    QX_NEED_OPENCV();
#if defined(QX_TEST_OPENCV)
    const Pixels gray = grayScene(97, 61, 11);
    // The two scenes have different, non-square sizes, so width and height cannot be swapped
    // unnoticed.
    const Pixels bin = binaryScene(83, 120, 12);
    // Elements: small and large rectangles (both column paths, each way the
    // row window is covered by pieces of 1, 4, 16 and 64, the wide-row path
    // past 256), lines, ellipses, a cross off centre, a custom shape
    // whose anchor cell is clear, and elements larger than the image.
    std::vector<Element> elements;
    elements.emplace_back(qmfCreateElement(QMF_RECT, 3, 3));
    elements.emplace_back(qmfCreateElement(QMF_RECT, 31, 31));
    elements.emplace_back(qmfCreateElementEx(QMF_RECT, 6, 9, 0, 8));
    elements.emplace_back(qmfCreateElement(QMF_RECT, 1, 15));
    elements.emplace_back(qmfCreateElement(QMF_RECT, 15, 1));
    elements.emplace_back(qmfCreateElement(QMF_RECT, 301, 3));
    elements.emplace_back(qmfCreateElement(QMF_RECT, 151, 151));
    elements.emplace_back(qmfCreateElementEx(QMF_RECT, 9, 2, 8, 1));
    elements.emplace_back(qmfCreateElement(QMF_RECT, 48, 5));
    elements.emplace_back(qmfCreateElement(QMF_RECT, 255, 1));
    elements.emplace_back(qmfCreateElement(QMF_ELLIPSE, 11, 7));
    elements.emplace_back(qmfCreateElement(QMF_ELLIPSE, 21, 21));
    elements.emplace_back(qmfCreateElementEx(QMF_CROSS, 7, 5, 1, 3));
    // The custom shape sets two top corners and three cells of the bottom row; its anchor (2, 1)
    // is clear.
    Pixels custom = blank(5, 4);
    custom.at(0, 0) = custom.at(4, 0) = custom.at(1, 3) = custom.at(2, 3) = custom.at(3, 3) = 1;
    const Image customImage = imageOf(custom, QIT_BIN);
    elements.emplace_back(qmfCreateElementFromImage(customImage.get(), 2, 1));
    for (const Element &e : elements)
        ASSERT_TRUE(e);
    std::vector<uint8_t> block;
    int checked = 0;
    for (const Pixels *p : {&gray, &bin}) {
        const int type = p == &gray ? QIT_GRAY : QIT_BIN;
        const Image sources[] = {imageOf(*p, type), imageOf(*p, type, Layout::Unpadded),
                                 imageOf(*p, type, Layout::View, &block)};
        for (size_t k = 0; k < elements.size(); ++k)
            for (int op = QMF_ERODE; op <= QMF_BLACKHAT; ++op) {
                // (k + op) % 3 rotates through padded, unpadded and view sources, so the layouts
                // are spread across the element and op combinations.
                const QxImage *src = sources[(k + op) % 3].get();
                Image got(qmfMorphology(src, nullptr, elements[k].get(), op));
                ASSERT_TRUE(got);
                EXPECT_EQ(got->imageType, type);
                Pixels want = openCvMorph(*p, elements[k].get(), op);
                EXPECT_EQ(differences(pixelsOf(got.get()), want), 0)
                    << (type == QIT_GRAY ? "gray" : "binary") << " element " << k << " op " << op;
                ++checked;
            }
    }
    // 2 scenes, 14 elements and 7 ops (ERODE to BLACKHAT, taken as consecutive values) give 196
    // comparisons.
    EXPECT_EQ(checked, 2 * 14 * 7);
#endif
}

TEST(MorfoMorphology, KnownResultsOnASmallBinaryImage)
{
    // 7 x 5, a 3 x 2 block at (2, 1) and a lone pixel at the right border.
    Pixels p = blank(7, 5);
    // With a centred 3 x 1 line, erosion keeps only x = 3 of the block, where both neighbours are
    // set. Dilation widens the block to x = 1 to 5, and the lone pixel spreads to (5, 4).
    for (int y = 1; y <= 2; ++y)
        for (int x = 2; x <= 4; ++x)
            p.at(x, y) = 1;
    p.at(6, 4) = 1;
    const Image src = imageOf(p, QIT_BIN, Layout::Unpadded);
    Element line(qmfCreateElement(QMF_RECT, 3, 1));
    Image eroded(qmfErode(src.get(), nullptr, line.get()));
    Image dilated(qmfDilate(src.get(), nullptr, line.get()));
    ASSERT_TRUE(eroded && dilated);
    Pixels wantEroded = blank(7, 5), wantDilated = blank(7, 5);
    wantEroded.at(3, 1) = wantEroded.at(3, 2) = 1;
    for (int y = 1; y <= 2; ++y)
        for (int x = 1; x <= 5; ++x)
            wantDilated.at(x, y) = 1;
    wantDilated.at(5, 4) = wantDilated.at(6, 4) = 1;
    EXPECT_EQ(pixelsOf(eroded.get()), wantEroded);
    EXPECT_EQ(pixelsOf(dilated.get()), wantDilated);
    // The lone pixel at the right border survives erosion by a line that
    // reaches only outward: outside pixels never count as 0.  Reaching
    // inward it meets (5, 4), which is 0.
    Element leftward(qmfCreateElementEx(QMF_RECT, 2, 1, 1, 0));
    Image kept(qmfErode(src.get(), nullptr, leftward.get()));
    EXPECT_EQ(rowOf(kept.get(), 4)[6], 0);
    Element outward(qmfCreateElementEx(QMF_RECT, 2, 1, 0, 0));
    Image survives(qmfErode(src.get(), nullptr, outward.get()));
    EXPECT_EQ(rowOf(survives.get(), 4)[6], 1);
    // A binary image holding 0 and 255 is eroded and dilated as bytes, as a
    // gray image would be (the packed-bit road takes only 0 and 1).
    Pixels wide = p;
    // Levels 0 and 255 must go through the byte path, so each result must match the gray result
    // exactly.
    for (uint8_t &v : wide.v)
        v = v ? 255 : 0;
    for (int op : {QMF_ERODE, QMF_DILATE, QMF_OPEN, QMF_CLOSE}) {
        Image asBin(qmfMorphology(imageOf(wide, QIT_BIN).get(), nullptr, line.get(), op));
        Image asGray(qmfMorphology(imageOf(wide, QIT_GRAY).get(), nullptr, line.get(), op));
        ASSERT_TRUE(asBin && asGray);
        EXPECT_EQ(pixelsOf(asBin.get()), pixelsOf(asGray.get())) << op;
    }
    // Dilating the 0/255 picture must give the hand-made dilation scaled to 255.
    Pixels scaled = wantDilated;
    for (uint8_t &v : scaled.v)
        v = v ? 255 : 0;
    Image dilated255(qmfDilate(imageOf(wide, QIT_BIN).get(), nullptr, line.get()));
    EXPECT_EQ(pixelsOf(dilated255.get()), scaled);
}

TEST(MorfoMorphology, InPlaceAndIntoAnotherImage)
{
    const Pixels p = grayScene(45, 33, 9);
    Element e(qmfCreateElement(QMF_ELLIPSE, 5, 5));
    const Image ref = imageOf(p, QIT_GRAY);
    Image want(qmfMorphology(ref.get(), nullptr, e.get(), QMF_CLOSE));
    ASSERT_TRUE(want);
    // dst == src, unpadded: the layout is kept.
    Image same = imageOf(p, QIT_GRAY, Layout::Unpadded);
    // The result is written into the source itself and returned; alignBytes staying 1 shows the
    // unpadded layout was kept.
    ASSERT_EQ(qmfMorphology(same.get(), same.get(), e.get(), QMF_CLOSE), same.get());
    EXPECT_EQ(same->alignBytes, 1u);
    EXPECT_EQ(pixelsOf(same.get()), pixelsOf(want.get()));
    // An owning dst of another type and size is retyped and resized.
    Image other(qxCreateImage(QIT_RGB, 3, 2));
    ASSERT_EQ(qmfMorphology(ref.get(), other.get(), e.get(), QMF_CLOSE), other.get());
    EXPECT_EQ(other->imageType, QIT_GRAY);
    EXPECT_EQ(pixelsOf(other.get()), pixelsOf(want.get()));
    // A view sharing the source's pixels works too.
    std::vector<uint8_t> block;
    Image view = imageOf(p, QIT_GRAY, Layout::View, &block);
    ASSERT_EQ(qmfMorphology(view.get(), view.get(), e.get(), QMF_CLOSE), view.get());
    EXPECT_EQ(pixelsOf(view.get()), pixelsOf(want.get()));
    // The last byte of the block is margin; it still holding 0xEE shows that nothing was written
    // past the view.
    EXPECT_EQ(block.back(), 0xEE);
}

TEST(MorfoMorphology, BadInputFailsWithTheCode)
{
    const Image gray = imageOf(grayScene(10, 8, 1), QIT_GRAY);
    const Image rgb(qxCreateImage(QIT_RGB, 10, 8));
    Element e(qmfCreateElement(QMF_RECT, 3, 3));
    // Each copy shares e's cells pointer and changes one field. Anchor 3 is outside a width of 3,
    // and the all-zero cells leave the element with nothing set.
    QxElement broken = *e;
    broken.anchorX = 3;
    QxElement noCells = *e;
    noCells.cells = nullptr;
    uint8_t zeros[9] = {};
    QxElement allClear = *e;
    allClear.cells = zeros;
    // With no pixels behind it, this view fails with BAD_SIZE.
    Image emptyView(qxCreateImageE1(QIT_GRAY, 10, 8, 1)); // no pixels
    QxImage lying = *gray;
    // A size of 20 bytes is too small for 8 rows of 10, so the rows do not fit and the call fails
    // with BAD_SIZE.
    lying.size = 20; // rows that do not fit the block
    struct Case {
        const QxImage *src;
        const QxElement *e;
        int op, code;
    } cases[] = {{nullptr, e.get(), QMF_ERODE, QX_ERR_BAD_ARGUMENT},
                 {rgb.get(), e.get(), QMF_ERODE, QX_ERR_BAD_TYPE},
                 {gray.get(), e.get(), 7, QX_ERR_BAD_ARGUMENT},
                 {gray.get(), e.get(), -1, QX_ERR_BAD_ARGUMENT},
                 {gray.get(), &broken, QMF_DILATE, QX_ERR_BAD_SIZE},
                 {gray.get(), &noCells, QMF_DILATE, QX_ERR_BAD_ARGUMENT},
                 {gray.get(), &allClear, QMF_DILATE, QX_ERR_BAD_ARGUMENT},
                 {emptyView.get(), e.get(), QMF_OPEN, QX_ERR_BAD_SIZE},
                 {&lying, e.get(), QMF_OPEN, QX_ERR_BAD_SIZE}};
    for (const Case &c : cases) {
        qxeSetLastError(QX_ERR_NONE);
        EXPECT_EQ(qmfMorphology(c.src, nullptr, c.e, c.op), nullptr);
        EXPECT_EQ(qxGetLastError(), c.code) << c.op;
    }
    // A null element is the 3 x 3 rectangle.
    Image a(qmfErode(gray.get(), nullptr, nullptr)), b(qmfErode(gray.get(), nullptr, e.get()));
    EXPECT_EQ(pixelsOf(a.get()), pixelsOf(b.get()));
}
