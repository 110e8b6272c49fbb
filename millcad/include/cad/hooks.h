// The hook families: procedures that the shared editor procedures call by
// name and that every editor supplies for itself (millcad, cutcad and
// lathecad each link their own member, or millcad's where they share it).
// Each member lives in a source file of its own, so that an editor that
// supplies its own member simply does not pull millcad's from the archive.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace cad {

void draw_element(std::int16_t& mode);
void emit_block(std::string& data, std::string& kind);
void reset_program_and_redraw(std::int16_t mode);
void pick_nearest_object(std::int16_t& kind);
void parameter_table(std::int16_t mode);
void draw_main_frame();
void arc_center(float& x1, float& y1, float& x2, float& y2, float& r,
                std::int16_t& dir);
void construct_element(std::int16_t& kind, float& method, std::string& prompt);
void edit_field(std::int16_t& column, std::int16_t& row, std::int16_t& width,
                std::string& text);
void show_coordinates(std::int16_t mode);
void show_prompt(std::string_view text);
void show_status(std::string_view text);

}  // namespace cad
