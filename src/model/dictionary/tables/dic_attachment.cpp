#include "model/dictionary/tables/dic_attachment.h"

#include "model/om_api/attachment.h"

namespace neska {

DicAttachment::DicAttachment()
    : DicTable(Attachment::recordSchema(), "the_attachment", "the_attachments",
               pick("Attachments table", "Pièces jointes", "Gekoppelde bestanden"), TableGroup::common) {
    attachFields(&DicAttachment::buildFields);
}

void DicAttachment::buildFields(DicFieldMap& m) {
    m.add({.name = "attachmentId", .label = pick("ID", "ID", "Interne referentie"), .description = "Internal reference",
           .type = "C", .length = 10, .isKey = true, .order = 1});
    m.add({.name = "table", .label = pick("Table", "Table", "Tabel"), .description = "ART, CUST, DOCHEAD, ...",
           .type = "C", .length = 20, .order = 2});
    m.add({.name = "key", .label = pick("Key", "Clé", "Sleutel"), .description = "Key", .type = "C", .length = 20,
           .order = 3});
    m.add({.name = "path", .label = pick("Path", "Chemin du fichier", "Bestandenpad"), .description = "File path",
           .type = "M", .length = 4});
    m.add({.name = "type", .label = "Type", .description = "File type", .type = "C", .length = 10});
    m.add({.name = "name", .label = pick("Name", "Nom", "Naam"),
           .description = pick("Attachments label", "Libellé des pièces jointes", "Omschrijving gekoppelde documenten"),
           .type = "C", .length = 250});
    m.add({.name = "jointToDocument",
           .label = pick("Join when sending document", "Joindre aux documents", "Te attachen met document"),
           .description = pick("Attach this file for the mail sending of this document",
                               "Joindre ce fichier lors de l'envoi par mail du document",
                               "Dit bestand attachen bij het versturen van het document per mail"),
           .type = "L", .length = 1});
    m.add({.name = "printWithDocument",
           .label = pick("Print when printing document", "Imprimer avec les documents", "Aftedrukken met document"),
           .description = pick("Print this file too when printing the document",
                               "Imprimer aussi ce fichier lors de l'impression du document",
                               "Dit bestand ook afdrukken bij het afdrukken van het document"),
           .type = "L", .length = 1});
    m.add({.name = "isToUpload",
           .label = pick("Is to upload to cloud", "A uploader dans le cloud", "Te upload in de cloud"), .type = "L",
           .length = 1, .isLocal = true});
    m.add({.name = "isToDownload",
           .label = pick("Is to download from cloud", "A downloader du cloud", "Te download van de cloud"), .type = "L",
           .length = 1, .isLocal = true});
}

}  // namespace neska
