// A stand-in converter for the conversion tests, built as fxcvt300. Called as "fxcvt300 @list":
// the list file names the old file and the output file. The byte after the old file's 16-byte
// header chooses the outcome: 'S' converts (the rest of the old file is the converted output)
// and answers "0"; 'F' answers a failure; 'T' converts but answers "0" with a second line.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

int main(int argc, char** argv) {
  if (argc != 2 || argv[1][0] != '@') return 2;
  std::string list = argv[1] + 1;
  std::ifstream in(list);
  std::string oldPath, outPath;
  if (!std::getline(in, oldPath) || !std::getline(in, outPath)) return 3;
  in.close();
  std::ifstream old(oldPath, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(old)), {});
  if (bytes.size() < 17) return 4;
  char mode = bytes[16];
  if (mode != 'F') {
    std::ofstream out(outPath, std::ios::binary | std::ios::trunc);
    out << bytes.substr(17);
  }
  std::ofstream answer(list, std::ios::trunc);
  answer << (mode == 'S' ? "0\n" : mode == 'T' ? "0\nconverted with warnings\n" : "1 cannot convert\n");
  return 0;
}
