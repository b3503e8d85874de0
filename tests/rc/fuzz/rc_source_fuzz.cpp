// Fuzz target of the resource compiler's input: the bytes are a resource source (beside the test
// data, so that its #include and resource files can be found). Compiling it must end in a bundle
// image or in the compiler's first error, never in a fault.
#include <cstdint>
#include <string>

#include "tools/rc/rc.h"

namespace {
struct RcError {};
void Throw(const std::string&) { throw RcError(); }
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  RcSetFailHandler(Throw);
  try {
    RcLexer lx;
    RcLexInit(lx, {});
    RcLexPushFile(lx, "rcstyles.h", std::string("#define FDX_RC_INVOKED 1\n") + kRcStylesText);
    RcNext(lx);
    lx.deps.clear();
    RcBundleDef b;
    b.name = "fuzz";
    RcLexPushFile(lx, FDX_RC_DATA "/fuzz.rc", std::string((const char*)data, size));
    RcParseSource(lx, b);
    RcFinishStrings(b);
    RcCheckDuplicates(b);
    std::vector<BYTE> image = RcBuildImage(b);
    RcCppSource(b, image, {FDX_RC_DATA "/fuzz.rc"});
  } catch (const RcError&) {
  }
  return 0;
}
