// Globals of the init-order test that rank first and late.
#include "init_order_probe.h"

namespace {

InitOrderProbe g_NoEscProbe CL_INIT_ORDER(kInitOrderNoEscConversion)("noesc;");
InitOrderProbe g_HudProbe CL_INIT_ORDER(kInitOrderHud)("hud;");
InitOrderProbe g_RendererProbe CL_INIT_ORDER(kInitOrderStudioRenderer)("renderer;");

}  // namespace
