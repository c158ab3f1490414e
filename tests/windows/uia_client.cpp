// A small UI Automation client, the interface Windows screen readers read a program through:
// it reads a window's element tree from another process and prints what a screen reader would
// get of it, one line per element or event, in UTF-8.
//
//   uia_client tree TITLE            the tree under the window captioned TITLE
//   uia_client watch TITLE SECONDS   the events a screen reader would get from it meanwhile
//
// Tree lines: "element DEPTH type=TYPE live=LIVE name=NAME id=AUTOMATION_ID help=HELP_TEXT
// description=FULL_DESCRIPTION", then "child-window CLASS type=… live=… name=… id=…" for each
// native child window of the window, read through its own element.
// Event lines: "event SECONDS KIND … type=TYPE live=LIVE name=NAME" with the sending element's
// properties read when the event arrived, SECONDS on the wall clock; a "ready" line once every
// handler is registered, and "unavailable KIND HRESULT" for one this UI Automation cannot
// register. Events are asked for on the window's subtree: Wine 10 passes an event raised in
// another process only to a handler registered on an element of that process.
#include <fcntl.h>
#include <io.h>
#include <ole2.h>
#include <uiautomation.h>
#include <windows.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

namespace {

std::mutex output_lock;

std::string Utf8(const wchar_t* text, int length = -1) {
  if (text == nullptr) return {};
  const int size = WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, length, out.data(), size, nullptr, nullptr);
  if (length < 0 && !out.empty()) out.pop_back();  // the terminating zero
  return out;
}

// Quoted, with line breaks and quotes escaped, so that each element stays one line.
std::string Quoted(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    if (c == '\n') {
      out += "\\n";
      continue;
    }
    out += c;
  }
  return out + "\"";
}

// Properties are read with GetCurrentPropertyValueEx: Wine's GetCurrentPropertyValue is a stub.
std::string StringProperty(IUIAutomationElement* element, PROPERTYID id) {
  VARIANT value;
  VariantInit(&value);
  std::string out;
  if (SUCCEEDED(element->GetCurrentPropertyValueEx(id, TRUE, &value)) && value.vt == VT_BSTR) {
    out = Utf8(value.bstrVal, static_cast<int>(SysStringLen(value.bstrVal)));
  }
  VariantClear(&value);
  return out;
}

long IntProperty(IUIAutomationElement* element, PROPERTYID id, long fallback) {
  VARIANT value;
  VariantInit(&value);
  long out = fallback;
  if (SUCCEEDED(element->GetCurrentPropertyValueEx(id, TRUE, &value)) && value.vt == VT_I4) {
    out = value.lVal;
  }
  VariantClear(&value);
  return out;
}

std::string Describe(IUIAutomationElement* element) {
  return "type=" + std::to_string(IntProperty(element, UIA_ControlTypePropertyId, 0)) +
         " live=" + std::to_string(IntProperty(element, UIA_LiveSettingPropertyId, 0)) +
         " name=" + Quoted(StringProperty(element, UIA_NamePropertyId));
}

void Print(const std::string& line) {
  const std::lock_guard<std::mutex> lock(output_lock);
  std::fputs((line + "\n").c_str(), stdout);
  std::fflush(stdout);
}

// Seconds since 1970, as the shell's `date +%s.%N` gives them, so that events and keys compare.
double Seconds() {
  FILETIME now;
  GetSystemTimePreciseAsFileTime(&now);
  const ULONGLONG ticks = (static_cast<ULONGLONG>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
  constexpr ULONGLONG kTicksTo1970 = 116444736000000000ULL;  // 100 ns ticks from 1601
  return static_cast<double>(ticks - kTicksTo1970) / 1e7;
}

std::string Stamp() {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", Seconds());
  return text;
}

void Walk(IUIAutomationTreeWalker* walker, IUIAutomationElement* element, int depth) {
  Print("element " + std::to_string(depth) + " " + Describe(element) +
        " id=" + Quoted(StringProperty(element, UIA_AutomationIdPropertyId)) +
        " help=" + Quoted(StringProperty(element, UIA_HelpTextPropertyId)) +
        " description=" + Quoted(StringProperty(element, UIA_FullDescriptionPropertyId)));
  IUIAutomationElement* child = nullptr;
  if (FAILED(walker->GetFirstChildElement(element, &child))) return;
  while (child != nullptr) {
    Walk(walker, child, depth + 1);
    IUIAutomationElement* next = nullptr;
    if (FAILED(walker->GetNextSiblingElement(child, &next))) next = nullptr;
    child->Release();
    child = next;
  }
}

// One object answers every kind of event this client registers for.
class Handler final : public IUIAutomationEventHandler,
                      public IUIAutomationFocusChangedEventHandler,
                      public IUIAutomationPropertyChangedEventHandler {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
    if (riid == __uuidof(IUnknown) || riid == __uuidof(IUIAutomationEventHandler)) {
      *out = static_cast<IUIAutomationEventHandler*>(this);
    } else if (riid == __uuidof(IUIAutomationFocusChangedEventHandler)) {
      *out = static_cast<IUIAutomationFocusChangedEventHandler*>(this);
    } else if (riid == __uuidof(IUIAutomationPropertyChangedEventHandler)) {
      *out = static_cast<IUIAutomationPropertyChangedEventHandler*>(this);
    } else {
      *out = nullptr;
      return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
  ULONG STDMETHODCALLTYPE Release() override { return --refs_; }  // lives as long as main

  HRESULT STDMETHODCALLTYPE HandleAutomationEvent(IUIAutomationElement* sender,
                                                  EVENTID id) override {
    const char* kind = id == UIA_LiveRegionChangedEventId ? "live-region" : "automation";
    Print("event " + Stamp() + " " + kind + " " + std::to_string(id) + " " + Describe(sender));
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE HandleFocusChangedEvent(IUIAutomationElement* sender) override {
    Print("event " + Stamp() + " focus " + Describe(sender));
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE HandlePropertyChangedEvent(IUIAutomationElement* sender, PROPERTYID id,
                                                       VARIANT) override {
    Print("event " + Stamp() + " property " + std::to_string(id) + " " + Describe(sender));
    return S_OK;
  }

 private:
  std::atomic<ULONG> refs_{1};
};

std::string Hresult(HRESULT hr) {
  char text[16];
  std::snprintf(text, sizeof text, "%#lx", static_cast<unsigned long>(hr));
  return text;
}

// The top-level window captioned `title`, waited for up to 30 s.
HWND FindProgramWindow(const std::wstring& title) {
  for (int i = 0; i < 300; ++i) {
    if (HWND window = FindWindowW(nullptr, title.c_str())) return window;
    Sleep(100);
  }
  return nullptr;
}

}  // namespace

int main() {
  // The arguments as Windows has them, in UTF-16: the narrow ones went through the code page.
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  _setmode(_fileno(stdout), _O_BINARY);  // lines end in "\n", not "\r\n"
  if (argc < 3) {
    std::fputs("usage: uia_client tree TITLE | watch TITLE SECONDS\n", stderr);
    return 2;
  }
  const std::wstring mode = argv[1];
  CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  IUIAutomation* automation = nullptr;
  HRESULT hr = CoCreateInstance(__uuidof(CUIAutomation), nullptr, CLSCTX_INPROC_SERVER,
                                __uuidof(IUIAutomation), reinterpret_cast<void**>(&automation));
  if (FAILED(hr)) {
    Print("error CoCreateInstance(CUIAutomation) " + Hresult(hr));
    return 1;
  }
  const HWND window = FindProgramWindow(argv[2]);
  if (window == nullptr) {
    Print("error no window captioned " + Quoted(Utf8(argv[2])));
    return 1;
  }
  IUIAutomationElement* root = nullptr;
  hr = automation->ElementFromHandle(window, &root);
  if (FAILED(hr) || root == nullptr) {
    Print("error ElementFromHandle " + Hresult(hr));
    return 1;
  }

  if (mode == L"tree") {
    // Wine has no RawViewWalker; a walker on the raw view's condition walks the same.
    IUIAutomationCondition* raw = nullptr;
    IUIAutomationTreeWalker* walker = nullptr;
    if (FAILED(automation->get_RawViewCondition(&raw)) ||
        FAILED(automation->CreateTreeWalker(raw, &walker))) {
      Print("error no tree walker");
      return 1;
    }
    Walk(walker, root, 0);
    // Native child windows with an element of their own, which Wine's tree does not walk into.
    EnumChildWindows(
        window,
        [](HWND child, LPARAM data) -> BOOL {
          auto* uia = reinterpret_cast<IUIAutomation*>(data);
          IUIAutomationElement* element = nullptr;
          wchar_t name[128] = {};
          GetClassNameW(child, name, 128);
          if (SUCCEEDED(uia->ElementFromHandle(child, &element)) && element != nullptr) {
            Print("child-window " + Utf8(name) + " " + Describe(element) +
                  " id=" + Quoted(StringProperty(element, UIA_AutomationIdPropertyId)));
            element->Release();
          }
          return TRUE;
        },
        reinterpret_cast<LPARAM>(automation));
    return 0;
  }

  if (mode == L"watch" && argc >= 4) {
    Handler handler;
    const auto report = [](const char* kind, HRESULT result) {
      if (FAILED(result)) Print(std::string("unavailable ") + kind + " " + Hresult(result));
    };
    report("focus", automation->AddFocusChangedEventHandler(nullptr, &handler));
    report("live-region",
           automation->AddAutomationEventHandler(UIA_LiveRegionChangedEventId, root,
                                                 TreeScope_Subtree, nullptr, &handler));
    PROPERTYID properties[] = {UIA_NamePropertyId, UIA_ValueValuePropertyId};
    SAFEARRAY* list = SafeArrayCreateVector(VT_I4, 0, 2);
    for (LONG i = 0; i < 2; ++i) SafeArrayPutElement(list, &i, &properties[i]);
    report("property", automation->AddPropertyChangedEventHandler(root, TreeScope_Subtree, nullptr,
                                                                  &handler, list));
    Print("ready " + Stamp());
    Sleep(static_cast<DWORD>(std::wcstod(argv[3], nullptr) * 1000));
    automation->RemoveAllEventHandlers();
    Print("done " + Stamp());
    // Wine's event thread may still hold the handler; the process ends without waiting for it.
    std::fflush(stdout);
    ExitProcess(0);
  }
  std::fputs("usage: uia_client tree TITLE | watch TITLE SECONDS\n", stderr);
  return 2;
}
