#pragma once

// The shipped samples of examples/, made by one generator from the product's own example
// requests (`qxhost create`) and filled through the model:
// - the substation's bill of quantities, as an estimator hands it on to be priced;
// - the bid quotation made from that bill (工程量清单导投标), with a composite unit price
//   and its parts on every item, calculated by the host's calculation service;
// - the generation product's bill of quantities (a 2×350 MW coal-fired plant).
// `make_sample_boq SAMPLE FILE` writes one; ProductImport.TheShippedSamplesAreWhatTheGeneratorMakes
// checks that the shipped files are still what the generator makes.

#include <string>

namespace VemoProjectLib {
class IBillProject;
}

namespace sampleboq {

struct Sample {
    const char* name;     // what make_sample_boq calls it
    const char* fileName; // below examples/
    const char* request;  // the example request it is created from, below examples/requests/
};

extern const Sample SubstationBill; // "bill"
extern const Sample SubstationBid;  // "bid"
extern const Sample GenerationBill; // "generation"
extern const Sample* const All[3];

// The bill items of the sample's bill of quantities, in their place, with the other
// items, free reports and component library the bill carries, and a fixed date.
void FillBill(const Sample& sample, VemoProjectLib::IBillProject& project);

// A unit price and its parts on every bill item of the substation's bill (by code), and
// a fixed date; false with the code of an item it has no price for.
bool PriceBid(VemoProjectLib::IBillProject& project, std::string& error);

// Writes the sample to path: creates it with qxhost (the program at qxhost, the
// installation sourceDir/product, a throwaway user folder), fills or prices it and saves
// it under path. False with the reason; path is then untouched.
bool Make(const Sample& sample, const std::string& qxhost, const std::string& sourceDir, const std::string& path,
          std::string& error);

// The file's text without the line of the saving software's version, which every save
// stamps with the running build's version.
std::string WithoutVersionStamp(const std::string& text);

} // namespace sampleboq
