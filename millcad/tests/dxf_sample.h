// DXF texts for the import tests: a drawing of one entity of each kind
// the import reads, and the records it gives in the drawing file.
#pragma once
#include <initializer_list>
#include <string>

#include "geometry_session.h"

namespace cad::test {

// A DXF text: one token per line, CR LF ended.
inline std::string dxf(std::initializer_list<const char*> lines) {
  std::string text;
  for (const char* line : lines) text += std::string(line) + "\r\n";
  return text;
}

// A LINE, a CIRCLE, an ARC from 0 to 90 degrees of radius 10 and a closed
// polyline of three vertices, in an entities section.
inline std::string four_entities() {
  return dxf({"0", "SECTION", "2", "ENTITIES",
              "0", "LINE", "8", "0", "10", "1.0", "20", "2.0", "30", "0.0",
              "11", "30.0", "21", "40.0", "31", "0.0",
              "0", "CIRCLE", "8", "0", "10", "5.0", "20", "6.0", "30", "0.0", "40", "7.0",
              "0", "ARC", "8", "0", "10", "0.0", "20", "0.0", "30", "0.0", "40", "10.0",
              "50", "0.0", "51", "90.0",
              "0", "POLYLINE", "8", "0", "66", "1", "10", "0.0", "20", "0.0", "30", "0.0",
              "70", "1",
              "0", "VERTEX", "8", "0", "10", "0.0", "20", "0.0", "30", "0.0",
              "0", "VERTEX", "8", "0", "10", "10.0", "20", "0.0", "30", "0.0",
              "0", "VERTEX", "8", "0", "10", "10.0", "20", "10.0", "30", "0.0",
              "0", "SEQEND", "8", "0",
              "0", "ENDSEC", "0", "EOF"});
}

// The records of four_entities in the drawing file, in the comma form.
inline std::string four_entities_records() {
  return zones({" 0", " 0", " 1", " 2", " 0"}) + zones({" 0", " 0", " 30", " 40", " 0"}) +
         zones({" 5", " 1", " 2", " 30", " 40"}) +
         zones({" 0", " 0", " 5", " 6", " 0"}) + zones({" 2", " 0", " 5", " 6", " 7"}) +
         zones({" 0", " 0", " 10", " 0", " 0"}) +
         zones({" 0", " 0", " 1.267591E-05", " 10", " 0"}) +
         zones({" 6", " 0", " 0", " 1.570795", " 10"}) + zones({" 7", " 0", " 0", " 0", " 10"}) +
         zones({" 0", " 8", " 0", " 0", " 8"}) + zones({" 5", " 0", " 0", " 10", " 0"}) +
         zones({" 5", " 10", " 0", " 10", " 10"}) + zones({" 5", " 10", " 10", " 0", " 0"}) +
         zones({" 15", " 0", " 10", " 10", " 15"});
}

}  // namespace cad::test
