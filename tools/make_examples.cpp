// Writes the example indexes web.idx and email.idx into the folder named on
// the command line. Each record is 240 bytes (name 60, address 60, what 120,
// each left-aligned and filled with spaces) followed by CR LF, exactly as the
// program writes its own indexes.

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Turns two built-in tables into fixed-width index files. main hands each table to writeIndex,
// which pads the fields through appendField and builds the whole index in memory before it opens
// the output. A field that is too long therefore ends the run before that file is created or
// truncated. The second index is tried only after the first succeeds, so a failed run can still
// leave a new web.idx behind.
constexpr std::size_t NAME_WIDTH = 60;
constexpr std::size_t ADDRESS_WIDTH = 60;
constexpr std::size_t WHAT_WIDTH = 120;

// The views own no text. They point at string literals here, which live as long as the program; a
// view of a temporary string would dangle.
struct Example {
  std::string_view name;
  std::string_view address;
  std::string_view what;
};

const std::vector<Example> WEB_SITES = {
    {"National Weather Service", "https://www.weather.gov/",
     "Forecasts, radar maps and severe weather warnings"},
    {"Library of Congress Catalog", "https://catalog.loc.gov/",
     "Search books, maps, music and recordings of the national library"},
    {"Wiktionary", "https://en.wiktionary.org/",
     "Free dictionary: meanings, pronunciation and word origins"},
    {"Project Gutenberg", "https://www.gutenberg.org/",
     "Free e-books of classic literature, plain text and HTML"},
    {"NASA", "https://www.nasa.gov/", "Space missions, pictures of the day and news"},
    {"Internet Archive", "https://archive.org/",
     "Wayback Machine: old versions of web sites; books, films and sound"},
    {"World Health Organization", "https://www.who.int/",
     "Health topics, fact sheets and travel advice"},
    {"OpenStreetMap", "https://www.openstreetmap.org/",
     "Free map of the world; find a place or plan a route"},
    {"World Wide Web Consortium", "https://www.w3.org/",
     "Web standards: HTML, CSS and accessibility guidelines"},
    {"Wikipedia", "https://en.wikipedia.org/", "The free encyclopedia"},
    {"Earthquakes (USGS)", "https://earthquake.usgs.gov/",
     "Latest earthquakes on a world map, updated every minute"},
    {"European Space Agency", "https://www.esa.int/",
     "Launches, satellites and images of the Earth from space"},
};

const std::vector<Example> EMAIL_ADDRESSES = {
    {"Helpdesk", "helpdesk@example.com", "Computer help: passwords, printers and the network"},
    {"Book club", "bookclub@example.org", "Meets the first Thursday of the month; reading list"},
    {"Webmaster", "webmaster@example.com", "Broken links and questions about the web site"},
    {"Sales office", "sales@example.com", "Price lists, quotes and orders"},
    {"Newsletter", "newsletter@example.org",
     "Send the word SUBSCRIBE or UNSUBSCRIBE in the subject line"},
    {"Chess club", "chess@example.org", "Tuesday evening games and tournament results"},
    {"Customer service", "service@example.com", "Returns, repairs and warranty questions"},
    {"Town library", "library@example.org", "Renewals and reservations of books"},
};

// Widths count bytes, not characters. "NASA" in a 60-byte field gets 56 spaces, and a text of
// exactly 60 gets none. The length check must come first, because the unsigned subtraction would
// wrap for a longer text.
bool appendField(std::string& record, std::string_view text, std::size_t width) {
  if (text.size() > width) return false;
  record += text;
  record.append(width - text.size(), ' ');
  return true;
}

bool writeIndex(const std::string& path, const std::vector<Example>& examples) {
  std::string bytes;
  for (const Example& e : examples) {
    if (!appendField(bytes, e.name, NAME_WIDTH) || !appendField(bytes, e.address, ADDRESS_WIDTH) ||
        !appendField(bytes, e.what, WHAT_WIDTH)) {
      // A string_view need not end in a null, so the length is passed as the precision, which
      // printf expects as an int.
      std::fprintf(stderr, "make_examples: a field of \"%.*s\" is too long\n",
                   static_cast<int>(e.name.size()), e.name.data());
      return false;
    }
    // The line end makes each record 242 bytes, so the 12 web sites give 2904.
    bytes += "\r\n";
  }
  // Binary mode keeps Windows from expanding the LF into a second CR LF.
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) {
    std::fprintf(stderr, "make_examples: cannot create %s\n", path.c_str());
    return false;
  }
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  // fclose comes first in the test so that the file is closed even after a short write. It can
  // also report buffered data that failed to reach the disk.
  if (std::fclose(file) != 0 || !ok) {
    std::fprintf(stderr, "make_examples: cannot write %s\n", path.c_str());
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_examples OUTPUT_FOLDER\n");
    return 2;
  }
  const std::string folder = argv[1];
  // The folder must already exist, since fopen creates no directories.
  const bool ok = writeIndex(folder + "/web.idx", WEB_SITES) &&
                  writeIndex(folder + "/email.idx", EMAIL_ADDRESSES);
  return ok ? 0 : 1;
}
