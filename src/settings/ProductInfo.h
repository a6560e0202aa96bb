#pragma once

#include "app/SessionContext.h"
#include "db/Fixed4.h"

#include <QList>
#include <QString>

namespace pos::db {
class Messages;
class Session;
} // namespace pos::db

namespace pos::settings {

// One product as the product inquiry lists it.
struct ProductInfoRow
{
    QString style;
    QString colour;
    QString size;
    db::Fixed4 price; // 현판매가 of the style
    QString itemName;
};

// The layout the inquiry uses when the store has none: style 1-8, colour 9-11, size 12-14.
app::BarcodeLayout DefaultInquiryLayout();

// The code shown in the list: style, then the colour padded with blanks to
// `colourLength`, then the size.
QString ComposeProductCode(const ProductInfoRow& row, int colourLength);

// Style, colour and size cut out of a typed code by `layout` (positions from 1).
app::ProductCodeParts CutProductCode(const QString& code, const app::BarcodeLayout& layout);

// Read-only product information from the style master and detail.
class ProductInfo
{
public:
    ProductInfo(db::Session& session, db::Messages& messages);

    // The store's product-code layout (settings '07' to '09'); the default
    // layout for pieces the store has no valid setting for.
    bool loadLayout(const QString& store, app::BarcodeLayout* layout);
    // Every product of revision '1' of the styles from `from` to `to`.
    bool listRange(const QString& from, const QString& to, QList<ProductInfoRow>* rows);
    // Every product of one style.
    bool listStyle(const QString& style, QList<ProductInfoRow>* rows);

private:
    bool run(const QString& where, const QString& from, const QString& to, QList<ProductInfoRow>* rows);

    db::Session& m_session;
    db::Messages& m_messages;
};

} // namespace pos::settings
