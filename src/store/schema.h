#pragma once

#include <string>
#include <vector>

namespace tillora {

// The schema of the database file: the base tables of a new file, then the
// statements the migration runs on every open. Every statement is of the
// "IF NOT EXISTS" form, so each may run again on a file that has it.
struct SchemaStatement {
    std::string name; // the table, index or trigger it makes
    std::string sql;
};

// The 31 base tables, in the order a new file creates them.
const std::vector<SchemaStatement>& baseTables();
// The statements the migration runs, in order: tables, triggers, indexes and
// the updates that make older files fit a new rule.
const std::vector<SchemaStatement>& migrationStatements();

// Columns the migration adds to older files, in order: name and declaration.
struct AddedColumn {
    std::string name;
    std::string decl;
};
const std::vector<AddedColumn>& partyAddedColumns();
// The registers that gained a link to their customer.
const std::vector<std::string>& registerTables();
// The guards and indexes of the controlled-drug and prescription registers;
// run once those tables carry their business and drug columns (a file from
// before them may lack the columns).
const std::vector<SchemaStatement>& registerStatements();

} // namespace tillora
