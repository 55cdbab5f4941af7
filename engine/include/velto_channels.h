// Every channel between the logic and the four add-ons: names, methods,
// argument maps and replies. Arguments and replies are QVariant values;
// maps are QVariantMap, lists QVariantList. Positions and sizes are in
// logical pixels unless said otherwise. A failed call replies a
// ChannelError (code + message); the codes of velto_binding.h apply to all.
#pragma once

namespace velto::channels {

// ---------------------------------------------------------------------------
// Network connectivity.
//
// Method channel kConnectivity:
//   "check"  args: none  -> QStringList of kinds, e.g. {"wifi"}, {"ethernet", "vpn"}.
// Event channel kConnectivityChanges (listen args: none):
//   each event is the QStringList of kinds after a change; nothing is sent
//   while no backend can tell (the list would stay {"unknown"}).
// Kinds: "none" (no network), "wifi", "ethernet", "mobile", "vpn",
// "bluetooth", "satellite", "other" (reachable, medium not known), and
// "unknown" (no connectivity backend could be loaded: nothing is known;
// treat as reachable).
inline constexpr const char *kConnectivity = "velto/connectivity";
inline constexpr const char *kConnectivityChanges = "velto/connectivity/changes";
inline constexpr const char *kConnectivityCheck = "check";
inline constexpr const char *kKindNone = "none";
inline constexpr const char *kKindWifi = "wifi";
inline constexpr const char *kKindEthernet = "ethernet";
inline constexpr const char *kKindMobile = "mobile";
inline constexpr const char *kKindVpn = "vpn";
inline constexpr const char *kKindBluetooth = "bluetooth";
inline constexpr const char *kKindSatellite = "satellite";
inline constexpr const char *kKindOther = "other";
inline constexpr const char *kKindUnknown = "unknown";

// ---------------------------------------------------------------------------
// Printing.
//
// Method channel kPrinting:
//   "layoutPdf" args {
//       "jobId": int            chosen by the logic, echoed in layout requests,
//       "name": QString         document name shown by the dialog and the spooler ("X.pdf"),
//       "width": double, "height": double   proposed paper in points (1/72 in), portrait,
//       "dynamicLayout": bool   true: the document may be laid out again for the chosen paper
//   }
//   -> {"status": "printed"} or {"status": "cancelled"} (the dialog was dismissed;
//      no layout was asked for). Errors: "busy" (another print dialog is open),
//      "layout_failed" (the logic's layout failed or gave no PDF),
//      "print_failed" (the PDF could not be read or the printer refused).
//
// The add-on asks the logic for the bytes after the dialog, on the method
// channel kPrintingLayout, whose handler the logic registers:
//   "onLayout" args {"jobId": int, "width": double, "height": double,
//                    "marginLeft", "marginTop", "marginRight", "marginBottom": double}
//   (points; the chosen paper when dynamicLayout, else the proposed one)
//   -> QByteArray: the PDF. Pages are rasterised at the printer's
//      resolution one at a time and fitted to the paper.
inline constexpr const char *kPrinting = "velto/printing";
inline constexpr const char *kPrintingLayout = "velto/printing/layout";
inline constexpr const char *kPrintLayoutPdf = "layoutPdf";
inline constexpr const char *kPrintOnLayout = "onLayout";
inline constexpr const char *kPrintStatusPrinted = "printed";
inline constexpr const char *kPrintStatusCancelled = "cancelled";
inline constexpr const char *kErrorBusy = "busy";
inline constexpr const char *kErrorLayoutFailed = "layout_failed";
inline constexpr const char *kErrorPrintFailed = "print_failed";

// ---------------------------------------------------------------------------
// Screen information.
//
// Method channel kScreenInfo:
//   "getPrimaryDisplay"    args: none -> Display map
//   "getAllDisplays"       args: none -> QVariantList of Display maps (primary first)
//   "getCursorScreenPoint" args: none -> {"x": double, "y": double}
// Display map: {"id": QString, "name": QString,
//   "size": {"width", "height"}, "visiblePosition": {"x", "y"},
//   "visibleSize": {"width", "height"}, "scaleFactor": double}
// "visible" is the work area without task bars and panels.
inline constexpr const char *kScreenInfo = "velto/screen_info";
inline constexpr const char *kGetPrimaryDisplay = "getPrimaryDisplay";
inline constexpr const char *kGetAllDisplays = "getAllDisplays";
inline constexpr const char *kGetCursorScreenPoint = "getCursorScreenPoint";

// ---------------------------------------------------------------------------
// Window control (the top-level window that holds the view).
//
// Method channel kWindowControl; replies are null unless given:
//   "ensureInitialized"      none
//   "waitUntilReadyToShow"   none; replies once the window can be shown
//   "isFullScreen"           none -> bool      "setFullScreen" {"isFullScreen": bool}
//   "isMaximized"            none -> bool      "maximize" none   "unmaximize" none
//   "isMinimized"            none -> bool      "minimize" none   "restore" none
//   "getSize"                none -> {"width", "height"}
//   "setSize"                {"width": double, "height": double}
//   "getPosition"            none -> {"x", "y"}
//   "setPosition"            {"x": double, "y": double}
//   "setMinimumSize"         {"width": double, "height": double, "devicePixelRatio": double}
//                            (logical pixels; the ratio is accepted for the record)
//   "center"                 none; centres in the work area of the display under the cursor
//   "getTitle"               none -> QString   "setTitle" {"title": QString}
//   "setTitleBarStyle"       {"style": "normal" | "hidden", "windowButtonVisibility": bool}
//   "setBackgroundColor"     {"alpha", "red", "green", "blue": int 0..255}
//   "setSkipTaskbar"         {"skip": bool}
//   "show"                   none      "focus" none
// Errors: "bad_arguments" when a required key is missing or of the wrong type.
inline constexpr const char *kWindowControl = "velto/window_control";

} // namespace velto::channels
