// The one way a call goes up the library graph: the lower library owns an
// interface (an abstract class named for what it asks) and a higher library,
// or the desktop, installs an implementation when the program starts; a
// test of the lower library installs a stand-in. The owner keeps one
// Installed<Interface> and offers two functions beside the class:
//
//   class ReportWindows { ... virtual void show_text(const std::string& text) = 0; };
//   ReportWindows& report_windows();               // the one installed
//   void set_report_windows(ReportWindows* windows);  // nullptr: none again
//
// The installer keeps the object alive while it is installed. A call
// through an interface that nothing installed is a fault of the program: a
// std::logic_error that names the interface, never a quiet fallback.
#pragma once

namespace lumden {

[[noreturn]] void throw_not_installed(const char* what);

template <class Interface>
class Installed {
 public:
  explicit constexpr Installed(const char* what) : what_(what) {}
  Interface& get() const {
    if (!in_use_) [[unlikely]]
      throw_not_installed(what_);
    return *in_use_;
  }
  void set(Interface* implementation) { in_use_ = implementation; }

 private:
  Interface* in_use_ = nullptr;
  const char* what_;
};

}  // namespace lumden
