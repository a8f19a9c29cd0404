// Everything of kelvane: the model, the toolkit types, XML output, formulas, the writers and
// the version.
#pragma once

#include "kelvane/formula/formula.h"
#include "kelvane/model/kelvane.h"
#include "kelvane/ods/ods.h"
#include "kelvane/save/columnfit.h"
#include "kelvane/save/mergescanner.h"
#include "kelvane/save/numberformat.h"
#include "kelvane/save/savehelpers.h"
#include "kelvane/save/saveoptions.h"
#include "kelvane/spreadsheetml/spreadsheetml.h"
#include "kelvane/toolkit/toolkit.h"
#include "kelvane/version.h"
#include "kelvane/xlsx/xlsx.h"
#include "kelvane/xml/ksspxml.h"
#include "kelvane/xml/markup.h"
#include "kelvane/xml/richtext.h"
#include "kelvane/xml/utf8.h"
