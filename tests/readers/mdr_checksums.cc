// An independent reader of cartridge images: libspectrum, the emulators'
// library, loads the image and checks every sector's checksums.
//
//   mdr_checksums [--each] CART.mdr
//
// Prints "sector N: checksum check gives R" for each sector libspectrum finds
// unsound (with --each, for every sector), then "S of T sectors sound".
// libspectrum's R is 0 for a sound sector, -1 for a formatting mark, 1, 2 or 3
// for a failing header, descriptor or data checksum. Exit status: 0 when every
// sector is sound, 1 when any is not, 2 when the image cannot be read or
// loaded.
#include <libspectrum.h>

#include <cstdio>
#include <cstring>
#include <vector>

int main(int argc, char** argv) {
  const bool each = argc == 3 && std::strcmp(argv[1], "--each") == 0;
  if (argc != 2 && !each) {
    std::fprintf(stderr, "usage: mdr_checksums [--each] CART.mdr\n");
    return 2;
  }
  const char* path = argv[argc - 1];
  std::vector<unsigned char> bytes;
  std::FILE* in = std::fopen(path, "rb");
  if (in != nullptr) {
    unsigned char buffer[4096];
    size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, in)) > 0) {
      bytes.insert(bytes.end(), buffer, buffer + got);
    }
  }
  if (in == nullptr || std::ferror(in) || bytes.empty()) {
    std::fprintf(stderr, "mdr_checksums: cannot read %s\n", path);
    if (in != nullptr) std::fclose(in);
    return 2;
  }
  std::fclose(in);
  if (libspectrum_init() != LIBSPECTRUM_ERROR_NONE) {
    std::fprintf(stderr, "mdr_checksums: libspectrum does not start\n");
    return 2;
  }
  libspectrum_microdrive* microdrive = libspectrum_microdrive_alloc();
  if (libspectrum_microdrive_mdr_read(microdrive, bytes.data(), bytes.size()) !=
      LIBSPECTRUM_ERROR_NONE) {
    std::fprintf(stderr, "mdr_checksums: libspectrum does not take %s as an image\n", path);
    libspectrum_microdrive_free(microdrive);
    return 2;
  }
  const int sectors = libspectrum_microdrive_cartridge_len(microdrive);
  int sound = 0;
  for (int sector = 0; sector < sectors; ++sector) {
    const int result =
        libspectrum_microdrive_checksum(microdrive, static_cast<libspectrum_byte>(sector));
    if (result == 0) ++sound;
    if (result != 0 || each) std::printf("sector %d: checksum check gives %d\n", sector, result);
  }
  std::printf("%d of %d sectors sound\n", sound, sectors);
  libspectrum_microdrive_free(microdrive);
  return sound == sectors ? 0 : 1;
}
