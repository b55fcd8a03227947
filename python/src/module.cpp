// module.cpp - the qx._qx extension module: the SDK's inspection road for
// Python (see python/qx/__init__.py for the package's documentation).
#include "binding.h"

PYBIND11_MODULE(_qx, m)
{
    m.doc() = "The qx machine-vision SDK (native part of the qx package).";
    m.def(
        "version",
        [] {
            int32_t major = 0, minor = 0;
            // qxGetVersion fills major and minor through the pointers and returns the text; a null
            // text becomes "", so Python always gets a str as the third item.
            const char *text = qxGetVersion(&major, &minor);
            return py::make_tuple(major, minor, std::string(text ? text : ""));
        },
        "(major, minor, text) of the SDK's version.");
    // Bound directly to the C function, so it reports the error slot of the thread that runs the
    // Python call.
    m.def("last_error", &qxGetLastError, "The calling thread's last error code.");
    qxpy::registerErrors(m);
    qxpy::registerImage(m);
    qxpy::registerFiles(m);
    qxpy::registerMask(m);
    qxpy::registerBlobs(m);
    qxpy::registerContours(m);
    qxpy::registerStats(m);
    qxpy::registerBank(m);
#if defined(QX_PY_FYND)
    qxpy::registerMatch(m);
#endif
#if defined(QX_PY_TRAX)
    qxpy::registerCut(m);
#endif
#if defined(QX_PY_MORFO)
    // registerMorfo deletes the module's existing "threshold" attribute before redefining it, so
    // it must stay after whichever registration defines one; py::delattr raises if none exists.
    qxpy::registerMorfo(m);
#endif
#if defined(QX_PY_FILTRA)
    qxpy::registerFiltra(m);
#endif
#if defined(QX_PY_METRO)
    qxpy::registerMetro(m);
#endif
#if defined(QX_PY_SHAPO)
    qxpy::registerShapo(m);
#endif
}
