// match.cpp - template matching: where a template fits best in a scene.
//
// Scene and template are gray images (binary ones for methods 1 and -1);
// masks are binary images of the template's or the scene's size.  Each is
// a qx.Image or a numpy array: 2-d arrays are gray images, and masks must
// hold only 0 and 1.  The searches run without the GIL.
#include "binding.h"

#include <qx/fynd.h>

namespace qxpy {

namespace {

// An optional image argument, kept alive for the call.
const QxImage *optionalImage(const py::object &image, ImagePtr &keep, const char *what)
{
    // None means no image and answers nullptr. Anything but a qx.Image or numpy array raises
    // TypeError naming the argument. Otherwise keep receives the image's handle, so the pointer
    // stays valid while a search runs without the GIL.
    if (image.is_none())
        return nullptr;
    if (!py::isinstance<Image>(image) && !py::isinstance<py::array>(image))
        throw py::type_error(std::string(what) + " must be a qx.Image, a uint8 array or None");
    keep = imageArg(image, true).handle();
    return keep->image;
}

// Accepts exactly the ten codes 1 to 5 and -1 to -5. Values such as 0, 6 or -6 raise ValueError
// before any image work.
void checkMethod(int32_t method)
{
    static const int32_t known[] = {1, 2, 3, 4, 5, -1, -2, -3, -4, -5};
    for (int32_t m : known)
        if (m == method)
            return;
    throw py::value_error("unknown matching method " + std::to_string(method) +
                          " (1 to 5, -1 to -5)");
}

// Scene and template types and mask sizes, checked before the search so a
// misfit is an exception rather than an empty result.
void checkImages(const Image &scene, const Image &templ, const QxImage *templMask,
                 const QxImage *sceneMask, int32_t method)
{
    // The method is validated first, since it decides whether binary images pass the type check
    // below.
    checkMethod(method);
    // Only methods 1 and -1 accept binary scene or template images; every other method needs gray.
    const bool binary = method == 1 || method == -1;
    for (const Image *img : {&scene, &templ}) {
        const int32_t type = img->get()->imageType;
        if (type != QIT_GRAY && !(binary && type == QIT_BIN))
            throw py::type_error(std::string("matching needs gray images") +
                                 (binary ? " (or binary ones for methods 1 and -1)" : "") +
                                 ", got a " + typeName(type) + " image");
    }
    const QxImage *t = templ.get(), *s = scene.get();
    // A mask must be binary and match its image's size exactly. A 32 x 24 template needs a 32 x 24
    // mask, and a gray mask of that size is still refused.
    if (templMask && (templMask->imageType != QIT_BIN || templMask->width != t->width ||
                      templMask->height != t->height))
        throw py::value_error("the template mask must be a binary image of the template's size");
    if (sceneMask && (sceneMask->imageType != QIT_BIN || sceneMask->width != s->width ||
                      sceneMask->height != s->height))
        throw py::value_error("the scene mask must be a binary image of the scene's size");
    // The template must fit inside the scene in both directions. A 100 x 50 scene with a 40 x 60
    // template fails on height.
    if (s->width < t->width || s->height < t->height)
        throw py::value_error("the template is larger than the scene");
}

// Backs match_pattern. It validates everything before allocating capacity result records, then
// lets qxMatchPattern fill them without the GIL. The count it returns decides how many records
// become (x, y, score) tuples.
py::list matchPattern(const py::object &sceneObj, const py::object &templObj, int32_t method,
                      const py::object &mask, int32_t searchMode, float stepRatio, double refine,
                      double accept, int32_t capacity)
{
    const Image scene = imageArg(sceneObj), templ = imageArg(templObj);
    ImagePtr keepMask;
    // Only a template mask is offered here, so the scene mask slot of checkImages stays nullptr.
    const QxImage *tm = optionalImage(mask, keepMask, "mask");
    checkImages(scene, templ, tm, nullptr, method);
    // capacity sizes the result buffer, so it must allow at least one record.
    if (capacity < 1)
        throw py::value_error("capacity must be at least 1");
    // These handles keep the scene and template alive while the GIL is released.
    ImagePtr keepScene = scene.handle(), keepTempl = templ.handle();
    std::vector<QxMatchResult> results(static_cast<size_t>(capacity));
    int32_t n = 0;
    {
        py::gil_scoped_release nogil;
        n = qxMatchPattern(keepScene->image, keepTempl->image, tm, method, searchMode, stepRatio,
                           refine, accept, results.data(), capacity);
    }
    py::list out;
    // Only the first n records are read; a zero or negative n yields an empty list.
    for (int32_t i = 0; i < n; ++i)
        out.append(py::make_tuple(results[i].x, results[i].y, results[i].score));
    return out;
}

// Backs match_descent: one result record, both optional masks, and qxMatchPatternE1 with the GIL
// released. A count below 1 is answered as None rather than an exception.
py::object matchDescent(const py::object &sceneObj, const py::object &templObj, int32_t method,
                        const py::object &mask, const py::object &sceneMask, float stepRatio,
                        double limit)
{
    const Image scene = imageArg(sceneObj), templ = imageArg(templObj);
    ImagePtr keepMask, keepSceneMask;
    const QxImage *tm = optionalImage(mask, keepMask, "mask");
    const QxImage *sm = optionalImage(sceneMask, keepSceneMask, "scene_mask");
    checkImages(scene, templ, tm, sm, method);
    ImagePtr keepScene = scene.handle(), keepTempl = templ.handle();
    QxMatchResult result{};
    int32_t n = 0;
    {
        py::gil_scoped_release nogil;
        n = qxMatchPatternE1(keepScene->image, sm, keepTempl->image, tm, method, 0, stepRatio,
                             limit, 0, &result, 1);
    }
    if (n < 1)
        return py::none();
    return py::make_tuple(result.x, result.y, result.score);
}

// Backs match_window. cx and cy start at (x, y) and are passed by address, so qxMatchSingleE1 can
// move them to the centre it settles on while returning the score.
py::object matchWindow(const py::object &sceneObj, const py::object &templObj, int32_t x, int32_t y,
                       int32_t width, int32_t height, int32_t method, const py::object &mask,
                       const py::object &sceneMask, float stepRatio, float limit)
{
    const Image scene = imageArg(sceneObj), templ = imageArg(templObj);
    ImagePtr keepMask, keepSceneMask;
    const QxImage *tm = optionalImage(mask, keepMask, "mask");
    const QxImage *sm = optionalImage(sceneMask, keepSceneMask, "scene_mask");
    checkImages(scene, templ, tm, sm, method);
    ImagePtr keepScene = scene.handle(), keepTempl = templ.handle();
    int32_t cx = x, cy = y;
    double score = 0.0;
    {
        py::gil_scoped_release nogil;
        score = qxMatchSingleE1(keepScene->image, sm, keepTempl->image, tm, method, &cx, &cy, width,
                                height, stepRatio, limit);
    }
    // A zero score with the centre unmoved is read as no match and gives None. Any other outcome
    // returns the possibly moved centre with its score.
    if (score == 0.0 && cx == x && cy == y)
        return py::none();
    return py::make_tuple(cx, cy, score);
}

} // namespace

void registerMatch(py::module_ &m)
{
    // Arguments after method are keyword-only. Method -5, the correlation coefficient, is the
    // default here and in the three functions below.
    m.def("match_pattern", &matchPattern, py::arg("scene"), py::arg("template"),
          py::arg("method") = -5, py::kw_only(), py::arg("mask") = py::none(),
          py::arg("search_mode") = 0, py::arg("step_ratio") = 0.0f, py::arg("refine") = 0.5,
          py::arg("accept") = 0.8, py::arg("capacity") = 1,
          R"doc(Grid search of the template over the scene (qxMatchPattern).

Answers up to capacity matches (x, y, score), best first, x and y the
template's top-left corner; an empty list when nothing passes the accept
limit.  method -5 (the default) is the correlation coefficient, 1 to 5 and
-1 to -4 the SDK's other scores; refine and accept are the limits of the
SDK's documentation for the method.

scene and template: gray qx.Images or 2-d uint8 arrays (colour is not read;
make it gray first).  mask: a binary image or 0/1 array of the template's
size.  With a mask, every sum runs over the pixels inside it, but the
means of methods 5 and -5 are mt = (sum_mask t) / n, ms = (sum_mask s) / n with
n = tw * th, the template's whole box, so the score is
sum_mask (t - mt)(s - ms) / sqrt(sum_mask (t - mt)^2 * sum_mask (s - ms)^2);
OpenCV's TM_CCOEFF_NORMED with a mask takes the means over the mask
instead, so the two differ for masks that are not all 1.)doc");
    m.def("match_descent", &matchDescent, py::arg("scene"), py::arg("template"),
          py::arg("method") = -5, py::kw_only(), py::arg("mask") = py::none(),
          py::arg("scene_mask") = py::none(), py::arg("step_ratio") = 0.25f, py::arg("limit") = 0.5,
          "Descent search over the scene (qxMatchPatternE1): the best (cx, cy, score), "
          "cx and cy the template's centre, or None.");
    m.def("match_window", &matchWindow, py::arg("scene"), py::arg("template"), py::arg("x"),
          py::arg("y"), py::arg("width"), py::arg("height"), py::arg("method") = -5, py::kw_only(),
          py::arg("mask") = py::none(), py::arg("scene_mask") = py::none(),
          py::arg("step_ratio") = 0.25f, py::arg("limit") = 0.5f,
          "Descent search among the centres of a window around (x, y) (qxMatchSingleE1): "
          "(cx, cy, score) of the match, or None.");
    // match_score checks its inputs the same way the searches do. It then scores a single
    // placement with the GIL held and returns the SDK's score directly.
    m.def(
        "match_score",
        [](const py::object &sceneObj, int32_t cx, int32_t cy, const py::object &templObj,
           int32_t method, const py::object &mask) {
            const Image scene = imageArg(sceneObj), templ = imageArg(templObj);
            ImagePtr keepMask;
            const QxImage *tm = optionalImage(mask, keepMask, "mask");
            checkImages(scene, templ, tm, nullptr, method);
            return qxMatchSingle(scene.get(), cx, cy, templ.get(), tm, method);
        },
        py::arg("scene"), py::arg("cx"), py::arg("cy"), py::arg("template"), py::arg("method") = -5,
        py::arg("mask") = py::none(),
        "The score of the template centred on (cx, cy) (qxMatchSingle).");
}

} // namespace qxpy
