// shapo.cpp - qx.ShapeModel: parts found at any angle and scale by the
// directions of their edges.
//
// A model is made from a gray template (a qx.Image or a 2-d uint8 array)
// and searched in gray scenes; matches carry the pose (x, y of the
// template's centre, angle in degrees counter-clockwise on the screen,
// scale) and the score.  Models are read-only once made, so one model may
// be searched from several Python threads at once; searches run without
// the GIL.
#include "binding.h"

#include <qx/shapo.h>

#include <cmath>
#include <strings.h>

namespace qxpy {

namespace {

// Python-side copy of one pose and score; the five fields are in the same order as QxShapeMatch,
// so find and poseArg convert field by field.
struct ShapeMatch {
    double x, y, angle, scale, score;
};

using ModelPtr = std::shared_ptr<QxShapeModel>;

// Hands the native model to a shared_ptr whose deleter calls qxDestroyShapeModel, so every
// ShapeModel copy made by pybind11 shares one model and the last copy frees it. A null pointer
// raises with the library's last error, tagged with the given call name.
ModelPtr adoptModel(QxShapeModel *m, const std::string &call)
{
    if (!m)
        throwLastError(call);
    return ModelPtr(m, [](QxShapeModel *p) { qxDestroyShapeModel(p); });
}

// The index of each name is the polarity code: polarityCode stores the index in params.polarity,
// and the polarity property indexes this table with the stored code, so the order decides both
// directions.
const char *const kPolarities[] = {"same", "ignore_global", "ignore_local"};

// Matches case-insensitively, so "Same" gives 0 and "IGNORE_LOCAL" gives 2. Any other name raises
// ValueError quoting it.
int32_t polarityCode(const std::string &name)
{
    for (int32_t i = 0; i < 3; ++i)
        if (strcasecmp(name.c_str(), kPolarities[i]) == 0)
            return i;
    throw py::value_error("polarity must be 'same', 'ignore_global' or 'ignore_local', got '" +
                          name + "'");
}

// Rejects every image type except QIT_GRAY with a TypeError that names the argument's role and the
// type actually given.
Image grayArg(const py::object &obj, const char *what)
{
    Image img = imageArg(obj, false);
    if (img.get()->imageType != QIT_GRAY)
        throw py::type_error(std::string(what) + " must be a gray image, got a " +
                             typeName(img.get()->imageType) + " image");
    return img;
}

// A pose from a ShapeMatch or any (x, y, angle, scale[, score]) sequence.
QxShapeMatch poseArg(const py::object &obj)
{
    // A ShapeMatch keeps its score; the sequence path below always sets the score to 0.
    if (py::isinstance<ShapeMatch>(obj)) {
        const ShapeMatch &m = obj.cast<const ShapeMatch &>();
        return {m.x, m.y, m.angle, m.scale, m.score};
    }
    // Anything that does not cast to a sequence raises from pybind11. A length of 4 or 5 is
    // accepted, and a fifth element is read past and dropped: (10, 20, 45, 1.0, 0.9) gives a score
    // of 0.
    const py::sequence seq = obj.cast<py::sequence>();
    if (seq.size() < 4 || seq.size() > 5)
        throw py::value_error("a pose is a ShapeMatch or (x, y, angle, scale[, score])");
    return {seq[0].cast<double>(), seq[1].cast<double>(), seq[2].cast<double>(),
            seq[3].cast<double>(), 0.0};
}

// Holds only the shared native model, and every method is const on it, so copies and concurrent
// searches use the one read-only model.
class ShapeModel {
public:
    explicit ShapeModel(ModelPtr m) : model_(std::move(m)) {}

    // Checks the template and mask before any parameter is set, so a bad argument raises before
    // the native create runs.
    static ShapeModel create(const py::object &templ, const py::object &mask, double angleStart,
                             double angleExtent, double scaleMin, double scaleMax, double angleStep,
                             double scaleStep, double minContrast, int32_t numLevels,
                             const std::string &polarity)
    {
        Image t = grayArg(templ, "the template");
        std::optional<Image> mk;
        if (!mask.is_none()) {
            // The mask may be binary or gray; other types raise TypeError.
            mk = imageArg(mask, true);
            const int32_t type = mk->get()->imageType;
            if (type != QIT_BIN && type != QIT_GRAY)
                throw py::type_error("the mask must be a binary or gray image");
        }
        QxShapeModelParams p;
        // Filled with library defaults first, so fields not overwritten below keep sensible
        // values.
        qxInitShapeModelParams(&p);
        p.angleStart = angleStart;
        p.angleExtent = angleExtent;
        p.scaleMin = scaleMin;
        p.scaleMax = scaleMax;
        p.angleStep = angleStep;
        p.scaleStep = scaleStep;
        p.minContrast = minContrast;
        p.numLevels = numLevels;
        p.polarity = polarityCode(polarity);
        // The handles are taken while the GIL is held, so the native images stay referenced from
        // C++ during the unlocked create.
        ImagePtr keepT = t.handle(), keepM = mk ? mk->handle() : nullptr;
        QxShapeModel *m = nullptr;
        {
            // The GIL is released only around the native call; nothing inside touches Python
            // objects.
            py::gil_scoped_release nogil;
            m = qxCreateShapeModel(keepT->image, keepM ? keepM->image : nullptr, &p);
        }
        // A null model from qxCreateShapeModel raises here with the library's error.
        return ShapeModel(adoptModel(m, "qxCreateShapeModel"));
    }

    std::vector<ShapeMatch> find(const py::object &scene, double minScore, int32_t maxMatches,
                                 double maxOverlap) const
    {
        Image s = grayArg(scene, "the scene");
        // Checked before the GIL is released, so a bad count raises at once.
        if (maxMatches < 1)
            throw py::value_error("max_matches must be at least 1");
        ImagePtr keep = s.handle();
        // The buffer is capped at 4096 entries while maxMatches is passed unchanged.
        // max_matches=10 allocates 10 slots; 10000 allocates 4096, and that capacity goes in as
        // the last argument.
        std::vector<QxShapeMatch> out(static_cast<size_t>(std::min(maxMatches, 4096)));
        int32_t n = 0;
        {
            py::gil_scoped_release nogil;
            n = qxFindShapeModel(model_.get(), keep->image, minScore, maxMatches, maxOverlap,
                                 out.data(), static_cast<int32_t>(out.size()));
        }
        // A negative count reports failure; zero is a valid empty result.
        if (n < 0)
            throwLastError("qxFindShapeModel");
        // Results are copied in the order the library wrote them.
        std::vector<ShapeMatch> found;
        for (int32_t i = 0; i < n; ++i)
            found.push_back({out[i].x, out[i].y, out[i].angle, out[i].scale, out[i].score});
        return found;
    }

    // Uses two calls: the first, with a null buffer and capacity 0, asks for the point count, and
    // the second fills a buffer of exactly that size.
    py::array_t<float> points(const py::object &pose) const
    {
        const QxShapeMatch p = poseArg(pose);
        // A negative count means failure and raises before anything is allocated.
        const int32_t n = qxGetShapeModelPoints(model_.get(), &p, nullptr, 0);
        if (n < 0)
            throwLastError("qxGetShapeModelPoints");
        // The points come back as doubles and are narrowed to float32. Each point becomes one row,
        // x then y, so (12.5, 7.25) becomes the row [12.5, 7.25].
        std::vector<__qx_point_f64_> pts(static_cast<size_t>(n));
        qxGetShapeModelPoints(model_.get(), &p, pts.data(), n);
        py::array_t<float> out({static_cast<py::ssize_t>(n), static_cast<py::ssize_t>(2)});
        float *d = out.mutable_data();
        for (int32_t i = 0; i < n; ++i) {
            d[2 * i] = static_cast<float>(pts[i].x);
            d[2 * i + 1] = static_cast<float>(pts[i].y);
        }
        return out;
    }

    // pathOf turns the Python path argument into a string; a false return from the save raises.
    void save(const py::object &path) const
    {
        const std::string p = pathOf(path);
        if (!qxSaveShapeModel(model_.get(), p.c_str()))
            throwLastError("qxSaveShapeModel");
    }

    // A null model from the loader raises through adoptModel.
    static ShapeModel load(const py::object &path)
    {
        const std::string p = pathOf(path);
        return ShapeModel(adoptModel(qxLoadShapeModel(p.c_str()), "qxLoadShapeModel"));
    }

    // Uses the same size-then-fill pattern as points. A first call with no buffer gives the byte
    // count n. The second must then report exactly n bytes written, or the call raises.
    py::bytes toBytes() const
    {
        const int64_t n = qxSaveShapeModelInMemory(model_.get(), nullptr, 0);
        if (n < 0)
            throwLastError("qxSaveShapeModelInMemory");
        std::string buf(static_cast<size_t>(n), '\0');
        if (qxSaveShapeModelInMemory(model_.get(), buf.data(), n) != n)
            throwLastError("qxSaveShapeModelInMemory");
        return py::bytes(buf);
    }

    // The view points into the bytes object, which stays alive for this call, so the loader reads
    // it without a copy.
    static ShapeModel fromBytes(const py::bytes &data)
    {
        const std::string_view v = data;
        return ShapeModel(
            adoptModel(qxLoadShapeModelInMemory(v.data(), static_cast<int64_t>(v.size())),
                       "qxLoadShapeModelInMemory"));
    }

    // Returns the info struct by value; each property below calls this afresh.
    QxShapeModelInfo info() const
    {
        QxShapeModelInfo i;
        qxGetShapeModelInfo(model_.get(), &i);
        return i;
    }

private:
    ModelPtr model_;
};

} // namespace

void registerShapo(py::module_ &m)
{
    py::class_<ShapeMatch>(m, "ShapeMatch",
                           "One instance found by ShapeModel.find: the pose of the template's "
                           "centre and the score (mean cosine of the edge directions, 0 to 1).")
        .def(py::init([](double x, double y, double angle, double scale, double score) {
                 // Angle, scale and score default to 0, 1 and 0, so ShapeMatch(x, y) is a plain
                 // upright pose that points accepts.
                 return ShapeMatch{x, y, angle, scale, score};
             }),
             py::arg("x"), py::arg("y"), py::arg("angle") = 0.0, py::arg("scale") = 1.0,
             py::arg("score") = 0.0)
        .def_readonly("x", &ShapeMatch::x)
        .def_readonly("y", &ShapeMatch::y)
        .def_readonly("angle", &ShapeMatch::angle)
        .def_readonly("scale", &ShapeMatch::scale)
        .def_readonly("score", &ShapeMatch::score)
        .def("__iter__",
             [](const ShapeMatch &s) {
                 // Yields all five fields, so "x, y, a, s, score = m" unpacks a match, and
                 // tuple(m) has the five-element form poseArg accepts.
                 return py::iter(py::make_tuple(s.x, s.y, s.angle, s.scale, s.score));
             })
        .def("__repr__", [](const ShapeMatch &s) {
            char buf[160];
            std::snprintf(buf, sizeof buf,
                          "ShapeMatch(x=%.3f, y=%.3f, angle=%.3f, scale=%.4f, score=%.3f)", s.x,
                          s.y, s.angle, s.scale, s.score);
            return std::string(buf);
        });

    // kw_only makes the steps, contrast, level count and polarity keyword-only; the first six can
    // be given by position.
    py::class_<ShapeModel>(m, "ShapeModel", R"doc(A shape model: find a part at any angle and scale.

ShapeModel(template, mask=None, angle_start=-180, angle_extent=360,
scale_min=1.0, scale_max=1.0, *, angle_step=0, scale_step=0,
min_contrast=0, num_levels=0, polarity='same')

The template is a gray image (qx.Image or 2-d uint8 array); the optional
mask (same size, 0 and 1) selects the template pixels whose edges belong to
the model.  Steps, contrast and level count of 0 are chosen from the
template.  polarity: 'same', 'ignore_global' (an inverted part is found
too) or 'ignore_local' (each edge may be inverted).

Pose convention: x, y is where the template's centre ((w - 1) / 2,
(h - 1) / 2) lands in the scene; angle in degrees, counter-clockwise on
the screen (y down), as OpenCV's getRotationMatrix2D; scale isotropic.)doc")
        .def(py::init(&ShapeModel::create), py::arg("template"), py::arg("mask") = py::none(),
             py::arg("angle_start") = -180.0, py::arg("angle_extent") = 360.0,
             py::arg("scale_min") = 1.0, py::arg("scale_max") = 1.0, py::kw_only(),
             py::arg("angle_step") = 0.0, py::arg("scale_step") = 0.0,
             py::arg("min_contrast") = 0.0, py::arg("num_levels") = 0, py::arg("polarity") = "same")
        .def("find", &ShapeModel::find, py::arg("scene"), py::arg("min_score") = 0.7,
             py::arg("max_matches") = 1, py::arg("max_overlap") = 0.5,
             "Instances in a gray scene scoring at least min_score, best first (a list of "
             "ShapeMatch).")
        .def("points", &ShapeModel::points, py::arg("match"),
             "The model's edge points placed at a match's pose: an (N, 2) float32 array of x, y.")
        .def("save", &ShapeModel::save, py::arg("path"))
        .def_static("load", &ShapeModel::load, py::arg("path"))
        .def("to_bytes", &ShapeModel::toBytes)
        .def_static("from_bytes", &ShapeModel::fromBytes, py::arg("data"))
        .def_property_readonly("num_levels",
                               [](const ShapeModel &s) { return s.info().params.numLevels; })
        .def_property_readonly("angle_step",
                               [](const ShapeModel &s) { return s.info().params.angleStep; })
        .def_property_readonly("scale_step",
                               [](const ShapeModel &s) { return s.info().params.scaleStep; })
        .def_property_readonly("min_contrast",
                               [](const ShapeModel &s) { return s.info().params.minContrast; })
        .def_property_readonly(
            "polarity", [](const ShapeModel &s) { return kPolarities[s.info().params.polarity]; })
        .def_property_readonly("template_size",
                               [](const ShapeModel &s) {
                                   // Returned as (width, height).
                                   const QxShapeModelInfo i = s.info();
                                   return py::make_tuple(i.templateWidth, i.templateHeight);
                               })
        .def_property_readonly("num_points", [](const ShapeModel &s) {
            // One count per pyramid level, so a model with num_levels 4 gives a list of four point
            // counts.
            const QxShapeModelInfo i = s.info();
            py::list l;
            for (int32_t k = 0; k < i.params.numLevels; ++k)
                l.append(i.numPoints[k]);
            return l;
        });
}

} // namespace qxpy
