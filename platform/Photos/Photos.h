#pragma once
// The Photos framework: the photo library, its assets and the image manager.
#include <Photos/NSSortDescriptor.h>
#include <Photos/PHAsset.h>
#include <Photos/PHAssetChangeRequest.h>
#include <Photos/PHAssetCollection.h>
#include <Photos/PHChange.h>
#include <Photos/PHFetchOptions.h>
#include <Photos/PHFetchResult.h>
#include <Photos/PHImageManager.h>
#include <Photos/PHImageRequestOptions.h>
#include <Photos/PHObjectPlaceholder.h>
#include <Photos/PHPhotoLibrary.h>
#include <Photos/PhotosTypes.h>
