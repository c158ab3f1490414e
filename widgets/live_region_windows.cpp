// The announcer's UI Automation live region on Windows. Qt 6.4 gives UI Automation clients no
// live setting and raises nothing for an announcement, so the region is an element of our own:
// a native child window of the form over the read-outs, with an empty window region (it covers
// no pixel and takes no click), whose WM_GETOBJECT answers with our provider. An announcement
// sets the provider's name and live setting and raises UIA_LiveRegionChangedEventId, on which
// Narrator, NVDA and JAWS read the element's name, politely or at once.
//
// UI Automation's functions are looked up in UIAutomationCore.dll at run time, as Qt does: the
// mingw-w64 libraries have no import library for it.
#include "widgets/live_region.h"

#include <ole2.h>
#include <uiautomationcore.h>
#include <windows.h>

#include <QGuiApplication>
#include <QWidget>
#include <atomic>
#include <mutex>
#include <string>

namespace widgets {
namespace {

// UI Automation's identifiers, as Windows defines them; older mingw-w64 headers lack some.
constexpr PROPERTYID kNameProperty = 30005;
constexpr PROPERTYID kControlTypeProperty = 30003;
constexpr PROPERTYID kAutomationIdProperty = 30011;
constexpr PROPERTYID kIsKeyboardFocusableProperty = 30009;
constexpr PROPERTYID kIsEnabledProperty = 30010;
constexpr PROPERTYID kIsOffscreenProperty = 30022;
constexpr PROPERTYID kLiveSettingProperty = 30135;
constexpr EVENTID kLiveRegionChangedEvent = 20024;
constexpr long kTextControlType = 50020;
constexpr long kLivePolite = 1;
constexpr long kLiveAssertive = 2;
constexpr LONG kRootObjectId = -25;  // UiaRootObjectId
constexpr HRESULT kElementNotAvailable = static_cast<HRESULT>(0x80040201);

struct UiaFunctions {
  using ReturnProvider = LRESULT(WINAPI*)(HWND, WPARAM, LPARAM, IRawElementProviderSimple*);
  using HostProvider = HRESULT(WINAPI*)(HWND, IRawElementProviderSimple**);
  using RaiseEvent = HRESULT(WINAPI*)(IRawElementProviderSimple*, EVENTID);
  using Disconnect = HRESULT(WINAPI*)(IRawElementProviderSimple*);

  ReturnProvider return_provider = nullptr;
  HostProvider host_provider = nullptr;
  RaiseEvent raise_event = nullptr;
  Disconnect disconnect = nullptr;  // Windows 8 and later

  bool Ready() const {
    return return_provider != nullptr && host_provider != nullptr && raise_event != nullptr;
  }
};

template <typename Function>
Function Look(HMODULE module, const char* name) {
  // Through a plain function pointer type, which any function pointer converts to unwarned.
  return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

const UiaFunctions& Uia() {
  static const UiaFunctions functions = [] {
    UiaFunctions f;
    if (HMODULE module = LoadLibraryW(L"UIAutomationCore.dll")) {
      f.return_provider = Look<UiaFunctions::ReturnProvider>(module, "UiaReturnRawElementProvider");
      f.host_provider = Look<UiaFunctions::HostProvider>(module, "UiaHostProviderFromHwnd");
      f.raise_event = Look<UiaFunctions::RaiseEvent>(module, "UiaRaiseAutomationEvent");
      f.disconnect = Look<UiaFunctions::Disconnect>(module, "UiaDisconnectProvider");
    }
    return f;
  }();
  return functions;
}

VARIANT Int(long value) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_I4;
  v.lVal = value;
  return v;
}

VARIANT Bool(bool value) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_BOOL;
  v.boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
  return v;
}

VARIANT String(const std::wstring& text) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_BSTR;
  v.bstrVal = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
  return v;
}

// The region's element. UI Automation calls it on threads of its own, so what it answers sits
// behind a lock and touches nothing of Qt's; it outlives the region while a client holds it,
// answering then that it is gone.
class LiveRegionProvider final : public IRawElementProviderSimple {
 public:
  explicit LiveRegionProvider(HWND window) : window_(window) {}

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
    if (out == nullptr) return E_POINTER;
    if (riid == __uuidof(IUnknown) || riid == __uuidof(IRawElementProviderSimple)) {
      *out = static_cast<IRawElementProviderSimple*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
  }

  HRESULT STDMETHODCALLTYPE get_ProviderOptions(ProviderOptions* out) override {
    if (out == nullptr) return E_POINTER;
    *out = ProviderOptions_ServerSideProvider;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetPatternProvider(PATTERNID /*pattern*/, IUnknown** out) override {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;  // a live region is read, not operated
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetPropertyValue(PROPERTYID id, VARIANT* out) override {
    if (out == nullptr) return E_POINTER;
    VariantInit(out);
    const std::lock_guard<std::mutex> lock(lock_);
    if (window_ == nullptr) return kElementNotAvailable;
    switch (id) {
      case kNameProperty:
        *out = String(text_);
        break;
      case kControlTypeProperty:
        *out = Int(kTextControlType);
        break;
      case kLiveSettingProperty:
        *out = Int(live_);
        break;
      case kAutomationIdProperty:
        *out = String(L"Ansage");
        break;
      case kIsKeyboardFocusableProperty:
        *out = Bool(false);  // Qt's window keeps the focus; the region is only read
        break;
      case kIsEnabledProperty:
        *out = Bool(true);
        break;
      case kIsOffscreenProperty:
        // Over the read-outs, though its window covers no pixel of them.
        *out = Bool(false);
        break;
      default:
        break;  // the host window's provider answers the rest
    }
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_HostRawElementProvider(IRawElementProviderSimple** out) override {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    HWND window;
    {
      const std::lock_guard<std::mutex> lock(lock_);
      window = window_;
    }
    if (window == nullptr) return kElementNotAvailable;
    return Uia().host_provider(window, out);
  }

  void Set(std::wstring text, long live) {
    const std::lock_guard<std::mutex> lock(lock_);
    text_ = std::move(text);
    live_ = live;
  }
  void Detach() {
    const std::lock_guard<std::mutex> lock(lock_);
    window_ = nullptr;
  }

 private:
  ~LiveRegionProvider() = default;

  std::atomic<ULONG> refs_{1};
  std::mutex lock_;
  HWND window_;
  std::wstring text_;
  long live_ = kLivePolite;
};

constexpr wchar_t kWindowClass[] = L"TuringMaschineLiveRegion";

LRESULT CALLBACK LiveRegionProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  auto* provider = reinterpret_cast<LiveRegionProvider*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  switch (message) {
    case WM_GETOBJECT:
      if (static_cast<LONG>(lparam) == kRootObjectId && provider != nullptr) {
        return Uia().return_provider(window, wparam, lparam, provider);
      }
      break;
    case WM_NCHITTEST:
      return HTTRANSPARENT;  // a click goes to the form under it
    case WM_NCDESTROY:
      SetWindowLongPtrW(window, GWLP_USERDATA, 0);
      break;
    default:
      break;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

bool RegisterWindowClass() {
  static const bool registered = [] {
    WNDCLASSW window_class{};
    window_class.lpfnWndProc = LiveRegionProc;
    window_class.hInstance = GetModuleHandleW(nullptr);
    window_class.lpszClassName = kWindowClass;
    return RegisterClassW(&window_class) != 0;
  }();
  return registered;
}

std::wstring Wide(const QString& text) {
  return {reinterpret_cast<const wchar_t*>(text.utf16()), static_cast<size_t>(text.size())};
}

}  // namespace

struct TLiveRegion::Native {
  HWND window = nullptr;
  LiveRegionProvider* provider = nullptr;

  ~Native() {
    if (provider == nullptr) return;
    // Clients that still hold the element are told it is gone, before its window goes.
    if (Uia().disconnect != nullptr) Uia().disconnect(provider);
    provider->Detach();
    if (IsWindow(window)) {
      SetWindowLongPtrW(window, GWLP_USERDATA, 0);
      DestroyWindow(window);
    }
    provider->Release();
  }

  RECT place{};  // where it stands in its parent, in device pixels

  // Over `area`, in the device pixels of its window; moved only when that changed.
  void Follow(const QWidget* area) {
    const qreal ratio = area->devicePixelRatioF();
    const QPoint at = area->mapTo(area->window(), QPoint(0, 0));
    const RECT wanted{qRound(at.x() * ratio), qRound(at.y() * ratio),
                      qRound((at.x() + area->width()) * ratio),
                      qRound((at.y() + area->height()) * ratio)};
    if (EqualRect(&wanted, &place)) return;
    place = wanted;
    MoveWindow(window, place.left, place.top, place.right - place.left, place.bottom - place.top,
               FALSE);
  }
};

TLiveRegion::TLiveRegion(QWidget* area) : area_(area) {}
TLiveRegion::~TLiveRegion() = default;

void TLiveRegion::Follow() {
  if (!native_) {
    // Only a real window of Qt's windows platform has a place for it (not the offscreen one),
    // and only once that window exists.
    QWidget* form = area_->window();
    if (QGuiApplication::platformName() != u"windows" || !Uia().Ready() ||
        !form->testAttribute(Qt::WA_WState_Created) || !RegisterWindowClass()) {
      return;
    }
    HWND parent = reinterpret_cast<HWND>(form->winId());
    HWND window = CreateWindowExW(0, kWindowClass, L"", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, parent,
                                  nullptr, GetModuleHandleW(nullptr), nullptr);
    if (window == nullptr) return;
    // No pixel of the form is its: the form paints on, and the pointer passes through.
    SetWindowRgn(window, CreateRectRgn(0, 0, 0, 0), FALSE);
    native_ = std::make_unique<Native>();
    native_->window = window;
    native_->provider = new LiveRegionProvider(window);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(native_->provider));
  }
  native_->Follow(area_);
}

void TLiveRegion::Say(const QString& text, Politeness politeness) {
  Follow();
  if (!native_) return;
  native_->provider->Set(Wide(text),
                         politeness == Politeness::Assertive ? kLiveAssertive : kLivePolite);
  Uia().raise_event(native_->provider, kLiveRegionChangedEvent);
}

void TLiveRegion::Withdraw() {
  if (native_) native_->provider->Set({}, kLivePolite);
}

}  // namespace widgets
