#pragma once

// The shipped sample bill of quantities, examples/某220kV变电站新建工程（工程量清单）.xmd:
// the product's own bill of quantities (`qxhost create` from the example request of the
// 工程量清单 stage) with the content an estimator hands on filled in through the model.
// `make_sample_boq FILE` writes it; ProductImport.TheShippedSampleIsWhatTheGeneratorMakes
// checks that the shipped file is still what the generator makes.

#include <string>

namespace VemoProjectLib {
class IBillProject;
}

namespace sampleboq {

// The file name of the sample below examples/.
extern const char* const FileName;

// Adds the sample's content to a bill of quantities of the product: bill items with
// content records and sub-entries in every layer, the other items with their totals
// and groups, free reports and the component library entry, and a fixed date.
void Fill(VemoProjectLib::IBillProject& project);

// Writes the sample to path: creates the bill of quantities with qxhost (the program at
// qxhost, the installation sourceDir/product, a throwaway user folder), fills it and
// saves it under path. False with the reason; path is then untouched.
bool Make(const std::string& qxhost, const std::string& sourceDir, const std::string& path, std::string& error);

// The file's text without the line of the saving software's version, which every save
// stamps with the running build's version.
std::string WithoutVersionStamp(const std::string& text);

} // namespace sampleboq
